#include "toolkit/skin/resource.h"

#include "platform/ui/geometry.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::u16string_view, 4> styleNames = {u"fsBold", u"fsItalic", u"fsUnderline",
                                                           u"fsStrikeOut"};
constexpr std::array<std::u16string_view, 7> qualityNames = {
    u"fqDefault",     u"fqDraft",     u"fqProof",           u"fqNonAntialiased",
    u"fqAntialiased", u"fqClearType", u"fqClearTypeNatural"};
constexpr std::array<std::u16string_view, 6> fontValueNames = {
    u"fvName", u"fvHeight", u"fvStyle", u"fvColor", u"fvQuality", u"fvAllowColoration"};

TPF0Property Prop(std::u16string_view name, TPF0Value value) {
  return {u"Resource." + std::u16string(name), std::move(value)};
}

} // namespace

TZUTResource::~TZUTResource() {
  Unlink();
  for (TZUTResource* listener : listeners_)
    listener->linked_ = nullptr;
}

void TZUTResource::SetID(std::u16string id) {
  if (id == id_)
    return;
  id_ = std::move(id);
  Resolve();
}

void TZUTResource::SetDefaultID(std::u16string id) {
  defaultId_ = id;
  SetID(std::move(id));
}

void TZUTResource::Resolve() {
  TZUTResource* target =
      id_.empty() || !owner_ ? nullptr : owner_->FindLinkTarget(id_, Kind(), this);
  if (target == linked_)
    return;
  Unlink();
  linked_ = target;
  if (target)
    target->listeners_.push_back(this);
  Changed();
}

void TZUTResource::Unlink() {
  if (!linked_)
    return;
  auto& list = linked_->listeners_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  linked_ = nullptr;
}

void TZUTResource::Changed() {
  // A cycle of references would otherwise pass the change around for ever.
  if (notifying_)
    return;
  notifying_ = true;
  if (owner_)
    owner_->ResourceChanged(*this);
  std::vector<TZUTResource*> listeners = listeners_;
  for (TZUTResource* listener : listeners)
    listener->Changed();
  notifying_ = false;
}

void TZUTResource::ReadProperty(std::u16string_view name, const TPF0Value& value) {
  if (name == u"ID") {
    if (!value.IsString())
      WrongType(name);
    SetID(value.Text);
    return;
  }
  if (!ReadOwnProperty(name, value))
    throw EZUTResourceError(u"The property Resource." + std::u16string(name) +
                            u" does not exist in " + std::u16string(ClassName()));
}

void TZUTResource::WriteProperties(std::vector<TPF0Property>& out) const {
  if (!id_.empty())
    out.push_back(Prop(u"ID", TPF0Value::Str(id_)));
  WriteOwnProperties(out);
}

void TZUTResource::WrongType(std::u16string_view name) const {
  throw EZUTResourceError(u"The property Resource." + std::u16string(name) + u" of " +
                          std::u16string(ClassName()) + u" has a value of the wrong type");
}

// Colour

namespace {

bool ReadColor(const TPF0Value& value, TAlphaColor& color) {
  if (value.IsInteger()) {
    color = static_cast<TAlphaColor>(value.Integer);
    return true;
  }
  if (value.Type != TPF0Type::Ident && !value.IsString())
    return false;
  std::optional<TAlphaColor> parsed = zut::skin::ColorFromIdent(value.Text);
  if (!parsed)
    throw EZUTResourceError(u"\"" + value.Text + u"\" is not a colour");
  color = *parsed;
  return true;
}

bool ReadBool(const TPF0Value& value, bool& out) {
  if (!value.IsBoolean())
    return false;
  out = value.Type == TPF0Type::True;
  return true;
}

} // namespace

TAlphaColor TZUTResourceColor::ValueAt(int depth) const {
  TAlphaColor value;
  if (const auto* linked = LinkAt<TZUTResourceColor>(depth))
    value = linked->ValueAt(depth + 1);
  else
    value = own_ != claNull ? own_ : default_;
  if (opacity_ == 255 || value == claNull || value == claDefault)
    return value;
  uint32_t alpha = (platform::ui::AlphaOf(value) * uint32_t(opacity_) + 127) / 255;
  return (value & 0x00FFFFFF) | (alpha << 24);
}

void TZUTResourceColor::SetValue(TAlphaColor value) {
  if (value == own_)
    return;
  own_ = value;
  Changed();
}

void TZUTResourceColor::SetOpacity(uint8_t opacity) {
  if (opacity == opacity_)
    return;
  opacity_ = opacity;
  Changed();
}

bool TZUTResourceColor::ReadOwnProperty(std::u16string_view name, const TPF0Value& value) {
  if (name == u"Value") {
    TAlphaColor color;
    if (!ReadColor(value, color))
      WrongType(name);
    SetValue(color);
  } else if (name == u"Opacity") {
    if (!value.IsInteger() || value.Integer < 0 || value.Integer > 255)
      WrongType(name);
    SetOpacity(static_cast<uint8_t>(value.Integer));
  } else if (name == u"AllowColoration") {
    if (!ReadBool(value, AllowColoration))
      WrongType(name);
  } else {
    return false;
  }
  return true;
}

void TZUTResourceColor::WriteOwnProperties(std::vector<TPF0Property>& out) const {
  if (own_ != claNull)
    out.push_back(Prop(u"Value", TPF0Value::Identifier(zut::skin::ColorToIdent(own_))));
  if (opacity_ != 255)
    out.push_back(Prop(u"Opacity", TPF0Value::Int(opacity_)));
  if (!AllowColoration)
    out.push_back(Prop(u"AllowColoration", TPF0Value::Bool(false)));
}

// Font

const TZUTResourceFont* TZUTResourceFont::Source(TZUTFontValue value) const {
  const TZUTResourceFont* font = this;
  for (int depth = 0; font; ++depth) {
    if (font->assigned_ & value)
      return font;
    font = font->LinkAt<TZUTResourceFont>(depth);
  }
  return nullptr;
}

void TZUTResourceFont::Assign(TZUTFontValue value) {
  assigned_ |= value;
  Changed();
}

std::u16string TZUTResourceFont::Name() const {
  const TZUTResourceFont* source = Source(fvName);
  return source ? source->name_ : std::u16string(DefaultName);
}

int32_t TZUTResourceFont::Height() const {
  const TZUTResourceFont* source = Source(fvHeight);
  return source ? source->height_ : DefaultHeight;
}

int32_t TZUTResourceFont::ScaledHeight() const {
  return platform::ui::ScaleByPpi(Height(), Ppi());
}

uint8_t TZUTResourceFont::Style() const {
  const TZUTResourceFont* source = Source(fvStyle);
  return source ? source->style_ : 0;
}

TAlphaColor TZUTResourceFont::Color() const {
  const TZUTResourceFont* source = Source(fvColor);
  if (!source)
    return claDefault;
  if (!source->colorId_.empty() && source->Owner()) {
    TZUTResource* target =
        source->Owner()->FindLinkTarget(source->colorId_, TZUTResourceKind::Color, source);
    if (target)
      return static_cast<const TZUTResourceColor*>(target)->Value();
  }
  return source->color_;
}

TZUTFontQuality TZUTResourceFont::Quality() const {
  const TZUTResourceFont* source = Source(fvQuality);
  return source ? source->quality_ : TZUTFontQuality::Default;
}

bool TZUTResourceFont::AllowColoration() const {
  const TZUTResourceFont* source = Source(fvAllowColoration);
  return source ? source->allowColoration_ : true;
}

void TZUTResourceFont::SetName(std::u16string name) {
  name_ = std::move(name);
  Assign(fvName);
}
void TZUTResourceFont::SetHeight(int32_t height) {
  height_ = height;
  Assign(fvHeight);
}
void TZUTResourceFont::SetStyle(uint8_t style) {
  style_ = style & 0x0F;
  Assign(fvStyle);
}
void TZUTResourceFont::SetColor(TAlphaColor color) {
  color_ = color;
  Assign(fvColor);
}
void TZUTResourceFont::SetColorID(std::u16string id) {
  colorId_ = std::move(id);
  Assign(fvColor);
}
void TZUTResourceFont::SetQuality(TZUTFontQuality quality) {
  quality_ = quality;
  Assign(fvQuality);
}
void TZUTResourceFont::SetAllowColoration(bool allow) {
  allowColoration_ = allow;
  Assign(fvAllowColoration);
}

bool TZUTResourceFont::ReadOwnProperty(std::u16string_view name, const TPF0Value& value) {
  if (name == u"Name") {
    if (!value.IsString())
      WrongType(name);
    SetName(value.Text);
  } else if (name == u"Height") {
    if (!value.IsInteger())
      WrongType(name);
    SetHeight(value.Integer);
  } else if (name == u"Style") {
    if (value.Type != TPF0Type::Set)
      WrongType(name);
    uint8_t style = 0;
    for (const std::u16string& element : value.Set) {
      auto it = std::find(styleNames.begin(), styleNames.end(), element);
      if (it == styleNames.end())
        throw EZUTResourceError(u"\"" + element + u"\" is not a font style");
      style |= static_cast<uint8_t>(1u << (it - styleNames.begin()));
    }
    SetStyle(style);
  } else if (name == u"Color") {
    TAlphaColor color;
    if (!ReadColor(value, color))
      WrongType(name);
    SetColor(color);
  } else if (name == u"ColorID") {
    if (!value.IsString())
      WrongType(name);
    SetColorID(value.Text);
  } else if (name == u"Quality") {
    auto it = std::find(qualityNames.begin(), qualityNames.end(), value.Text);
    if (value.Type != TPF0Type::Ident || it == qualityNames.end())
      WrongType(name);
    SetQuality(static_cast<TZUTFontQuality>(it - qualityNames.begin()));
  } else if (name == u"AllowColoration") {
    bool allow;
    if (!ReadBool(value, allow))
      WrongType(name);
    SetAllowColoration(allow);
  } else if (name == u"AssignedValues") {
    if (value.Type != TPF0Type::Set)
      WrongType(name);
    uint8_t assigned = 0;
    for (const std::u16string& element : value.Set) {
      auto it = std::find(fontValueNames.begin(), fontValueNames.end(), element);
      if (it == fontValueNames.end())
        throw EZUTResourceError(u"\"" + element + u"\" is not a font value");
      assigned |= static_cast<uint8_t>(1u << (it - fontValueNames.begin()));
    }
    assigned_ = assigned;
    Changed();
  } else {
    return false;
  }
  return true;
}

void TZUTResourceFont::WriteOwnProperties(std::vector<TPF0Property>& out) const {
  if (assigned_ & fvName)
    out.push_back(Prop(u"Name", TPF0Value::Str(name_)));
  if (assigned_ & fvHeight)
    out.push_back(Prop(u"Height", TPF0Value::Int(height_)));
  if (assigned_ & fvStyle) {
    std::vector<std::u16string> elements;
    for (size_t i = 0; i < styleNames.size(); ++i)
      if (style_ & (1u << i))
        elements.emplace_back(styleNames[i]);
    out.push_back(Prop(u"Style", TPF0Value::SetOf(std::move(elements))));
  }
  if (assigned_ & fvColor) {
    if (!colorId_.empty())
      out.push_back(Prop(u"ColorID", TPF0Value::Str(colorId_)));
    if (color_ != claDefault)
      out.push_back(Prop(u"Color", TPF0Value::Identifier(zut::skin::ColorToIdent(color_))));
  }
  if (assigned_ & fvQuality)
    out.push_back(Prop(u"Quality", TPF0Value::Identifier(std::u16string(
                                       qualityNames[static_cast<size_t>(quality_)]))));
  if (assigned_ & fvAllowColoration)
    out.push_back(Prop(u"AllowColoration", TPF0Value::Bool(allowColoration_)));
}

// Texture

const std::vector<TZUTSkinImage>& TZUTResourceTexture::ImagesAt(int depth) const {
  if (const auto* linked = LinkAt<TZUTResourceTexture>(depth))
    return linked->ImagesAt(depth + 1);
  return images_;
}

void TZUTResourceTexture::SetData(std::string data) {
  std::vector<TZUTSkinImage> images =
      data.empty() ? std::vector<TZUTSkinImage>{} : ReadSkinImageSet(data);
  data_ = std::move(data);
  images_ = std::move(images);
  overriden_ = !data_.empty();
  Changed();
}

void TZUTResourceTexture::SetImages(std::vector<TZUTSkinImage> images) {
  data_ = images.empty() ? std::string() : WriteSkinImageSet(images);
  images_ = std::move(images);
  overriden_ = !images_.empty();
  Changed();
}

bool TZUTResourceTexture::ReadOwnProperty(std::u16string_view name, const TPF0Value& value) {
  if (name == u"Data") {
    if (value.Type != TPF0Type::Binary)
      WrongType(name);
    SetData(value.Bytes);
  } else if (name == u"Scalable") {
    if (!ReadBool(value, Scalable))
      WrongType(name);
  } else if (name == u"Overriden") {
    bool overriden;
    if (!ReadBool(value, overriden))
      WrongType(name);
    // Only data makes a texture its own; a flag without it has nothing to show.
    overriden_ = overriden && !data_.empty();
  } else if (name == u"AllowColoration") {
    if (!ReadBool(value, AllowColoration))
      WrongType(name);
  } else {
    return false;
  }
  return true;
}

void TZUTResourceTexture::WriteOwnProperties(std::vector<TPF0Property>& out) const {
  if (!Scalable)
    out.push_back(Prop(u"Scalable", TPF0Value::Bool(false)));
  if (overriden_)
    out.push_back(Prop(u"Data", TPF0Value::Binary(data_)));
  if (!AllowColoration)
    out.push_back(Prop(u"AllowColoration", TPF0Value::Bool(false)));
}

// Margins

TZUTMargins TZUTResourceMargins::ValueAt(int depth) const {
  if (const auto* linked = LinkAt<TZUTResourceMargins>(depth))
    return linked->ValueAt(depth + 1);
  return assigned_ ? own_ : DefaultValue;
}

TZUTMargins TZUTResourceMargins::ScaledValue() const {
  TZUTMargins m = Value();
  int ppi = Ppi();
  return {platform::ui::ScaleByPpi(m.Left, ppi), platform::ui::ScaleByPpi(m.Top, ppi),
          platform::ui::ScaleByPpi(m.Right, ppi), platform::ui::ScaleByPpi(m.Bottom, ppi)};
}

void TZUTResourceMargins::SetValue(const TZUTMargins& value) {
  own_ = value;
  assigned_ = true;
  Changed();
}

bool TZUTResourceMargins::ReadOwnProperty(std::u16string_view name, const TPF0Value& value) {
  if (name != u"Left" && name != u"Top" && name != u"Right" && name != u"Bottom" && name != u"All")
    return false;
  if (!value.IsInteger())
    WrongType(name);
  const int32_t v = value.Integer;
  TZUTMargins m = own_;
  if (name == u"Left")
    m.Left = v;
  else if (name == u"Top")
    m.Top = v;
  else if (name == u"Right")
    m.Right = v;
  else if (name == u"Bottom")
    m.Bottom = v;
  else
    m = {v, v, v, v};
  SetValue(m);
  return true;
}

void TZUTResourceMargins::WriteOwnProperties(std::vector<TPF0Property>& out) const {
  if (!assigned_)
    return;
  out.push_back(Prop(u"Left", TPF0Value::Int(own_.Left)));
  out.push_back(Prop(u"Top", TPF0Value::Int(own_.Top)));
  out.push_back(Prop(u"Right", TPF0Value::Int(own_.Right)));
  out.push_back(Prop(u"Bottom", TPF0Value::Int(own_.Bottom)));
}

// Integer

int32_t TZUTResourceInteger::ValueAt(int depth) const {
  if (const auto* linked = LinkAt<TZUTResourceInteger>(depth))
    return linked->ValueAt(depth + 1);
  return assigned_ ? own_ : DefaultValue;
}

int32_t TZUTResourceInteger::ScaledValue() const {
  return platform::ui::ScaleByPpi(Value(), Ppi());
}

void TZUTResourceInteger::SetValue(int32_t value) {
  own_ = value;
  assigned_ = true;
  Changed();
}

bool TZUTResourceInteger::ReadOwnProperty(std::u16string_view name, const TPF0Value& value) {
  if (name != u"Value")
    return false;
  if (!value.IsInteger())
    WrongType(name);
  SetValue(value.Integer);
  return true;
}

void TZUTResourceInteger::WriteOwnProperties(std::vector<TPF0Property>& out) const {
  if (assigned_)
    out.push_back(Prop(u"Value", TPF0Value::Int(own_)));
}
