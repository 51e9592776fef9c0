#include "toolkit/controls/label.h"

#include "toolkit/controls/form.h"
#include "toolkit/text/hyperlink.h"

#include <algorithm>

namespace zut::ui {

using platform::ui::MouseEvent;

namespace {

// Between the validation label's icon and its text, at 96 PPI.
constexpr int kIconGap = 4;

std::function<void(const std::u16string&)>& LinkOpener() {
  static std::function<void(const std::u16string&)> opener = [](const std::u16string& url) {
    zut::OpenLinkWithShell(url);
  };
  return opener;
}

} // namespace

void TZUTLabel::SetLinkOpener(std::function<void(const std::u16string&)> opener) {
  LinkOpener() = std::move(opener);
}

TZUTLabel::TZUTLabel() : style_(std::make_unique<TZUTStyleLabel>()) {
  style_->OnChanged = [this] { Invalidate(); };
  SetTabStop(false);
}

TZUTLabel::~TZUTLabel() = default;

void TZUTLabel::SetAlignment(THorzAlign alignment) {
  alignment_ = alignment;
  Invalidate();
}

void TZUTLabel::SetLayout(TVertAlign layout) {
  layout_ = layout;
  Invalidate();
}

void TZUTLabel::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  AdjustSize();
  Invalidate();
}

void TZUTLabel::SetTransparent(bool transparent) {
  transparent_ = transparent;
  Invalidate();
}

void TZUTLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AdjustSize();
}

void TZUTLabel::SetFontColor(platform::ui::Color color) {
  fontColor_ = color;
  Invalidate();
}

void TZUTLabel::SetFontSize(int points) {
  fontSize_ = points;
  AdjustSize();
  Invalidate();
}

void TZUTLabel::SetFontStyle(uint8_t style) {
  fontStyle_ = style;
  AdjustSize();
  Invalidate();
}

void TZUTLabel::SetURL(std::u16string url) {
  url_ = std::move(url);
  Invalidate();
}

platform::ui::Font TZUTLabel::EffectiveFont() const {
  platform::ui::Font font = SkinFont(style_->Fonts(0), Ppi());
  if (fontSize_)
    font = WithPointSize(font, *fontSize_, Ppi());
  if (fontStyle_)
    font.style = *fontStyle_;
  if (!url_.empty() && Hovered())
    font.style |= platform::ui::FontUnderline;
  return font;
}

platform::ui::Color TZUTLabel::EffectiveTextColor() const {
  if (!IsEffectivelyEnabled())
    return SkinColor(style_->Colors(TextDisabled).Value(), 0xFF8A8A8Au);
  if (fontColor_)
    return *fontColor_;
  if (!url_.empty())
    return SkinColor(style_->Colors(TextHyperlink).Value(), 0xFF0066CCu);
  return SkinColor(style_->Colors(Text).Value(), 0xFF000000u);
}

void TZUTLabel::AdjustSize() {
  if (!autoSize_ || adjusting_)
    return;
  TZUTForm* form = Form();
  if (form == nullptr)
    return;
  adjusting_ = true;
  platform::ui::TextMeasurer& measurer = form->Measurer();
  int indent = TextIndent();
  int width = ClientSize().width - indent;
  Size text = MeasureTextBlock(measurer, EffectiveFont(), CaptionText().text, width, wordWrap_);
  int ppi = Ppi();
  auto unscale = [ppi](int v) { return platform::ui::MulDiv(v, platform::ui::DefaultPpi, ppi); };
  const Rect& d = DesignBounds();
  int designHeight = unscale(text.height);
  int designWidth =
      wordWrap_ || Align() != TAlign::alNone ? d.Width() : unscale(text.width + indent);
  if (designHeight != d.Height() || designWidth != d.Width())
    SetBounds(d.left, d.top, designWidth, designHeight);
  adjusting_ = false;
}

void TZUTLabel::OnPaint(Canvas& canvas) {
  Rect rect{0, 0, ClientSize().width, ClientSize().height};
  if (!transparent_)
    canvas.FillRect(rect, SkinColor(style_->Colors(Background).Value(), 0xFFFFFFFFu));
  AccessKeyText caption = CaptionText();
  TTextBlockOptions options;
  options.horz = alignment_;
  options.vert = layout_;
  options.wordWrap = wordWrap_;
  options.accessKeyIndex = caption.keyIndex;
  Rect textRect = rect;
  textRect.left += TextIndent();
  DrawTextBlock(canvas, EffectiveFont(), EffectiveTextColor(), caption.text, textRect, options);
}

bool TZUTLabel::OnMouseDown(const MouseEvent& event) {
  if (url_.empty() && !onClick)
    return false;
  mouseDown_ = event.button == platform::ui::MouseButton::Left;
  return mouseDown_;
}

void TZUTLabel::OnMouseUp(const MouseEvent& event) {
  bool wasDown = mouseDown_;
  mouseDown_ = false;
  if (!wasDown || !Rect{0, 0, ClientSize().width, ClientSize().height}.Contains(event.position))
    return;
  if (onClick)
    onClick();
  if (!url_.empty())
    LinkOpener()(url_);
}

platform::ui::Cursor TZUTLabel::CursorAt(Point) const {
  return url_.empty() ? platform::ui::Cursor::Arrow : platform::ui::Cursor::Hand;
}

void TZUTLabel::OnAccessKey() {
  if (focusControl_ != nullptr)
    focusControl_->SetFocus();
}

void TZUTLabel::OnScaleChanged() {
  style_->SetTargetPpi(Ppi());
  AdjustSize();
}

void TZUTLabel::Describe(platform::ui::AccessibleNode& node) const {
  TZUTControl::Describe(node);
  if (url_.empty()) {
    node.role = platform::ui::AccessibleRole::Text;
  } else {
    node.role = platform::ui::AccessibleRole::Link;
    node.defaultAction = u"Open link";
  }
}

TZUTStyleIcons::TZUTStyleIcons()
    : TZUTStyle({}, {}, {}, {}, {{0, u"Labels.Textures.Icons"}}, nullptr) {}

TZUTValidationLabel::TZUTValidationLabel() : iconStyle_(std::make_unique<TZUTStyleIcons>()) {
  iconStyle_->OnChanged = [this] { Invalidate(); };
}

void TZUTValidationLabel::SetIcon(TIcon icon) {
  icon_ = icon;
  Invalidate();
}

int TZUTValidationLabel::TextIndent() const {
  return TextureFrameSize(iconStyle_->Textures(0), Ppi()).width + Scale(kIconGap);
}

void TZUTValidationLabel::OnPaint(Canvas& canvas) {
  TZUTLabel::OnPaint(canvas);
  const TZUTResourceTexture& icons = iconStyle_->Textures(0);
  Size size = TextureFrameSize(icons, canvas.Ppi());
  int lineHeight = canvas.GetFontMetrics(EffectiveFont()).lineHeight;
  int top = std::max(0, (lineHeight - size.height) / 2);
  // The icons are parts of one strip: part N is the N-th icon.
  uint32_t state = uint32_t(icon_) << 16;
  zut::skin::DrawSkinTexture(canvas, icons, state, Rect::FromSize(0, top, size.width, size.height));
}

} // namespace zut::ui
