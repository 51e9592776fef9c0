#include "toolkit/controls/edit.h"

#include "ZUT/Base/localization.h"
#include "toolkit/controls/control_painter.h"
#include "toolkit/controls/form.h"

#include <algorithm>

namespace zut::ui {

using platform::ui::KeyEvent;
using platform::ui::MouseEvent;

namespace {
// At 96 PPI: the frame, the padding between frame and text, a button's width.
constexpr int kBorder = 1;
constexpr int kPadding = 4;
constexpr int kButtonWidth = 24;

} // namespace

// --- TZUTEditButton ------------------------------------------------------------------------

TZUTEditButton::TZUTEditButton(TZUTEdit& edit) : edit_(edit) {}

void TZUTEditButton::Click() {
  if (!IsShowing() || !IsEffectivelyEnabled())
    return;
  auto& buttons = edit_.buttons_;
  int index = int(std::find(buttons.begin(), buttons.end(), this) - buttons.begin());
  if (onClick)
    onClick();
  if (edit_.onButtonClick)
    edit_.onButtonClick(index);
}

void TZUTEditButton::OnPaint(Canvas& canvas) {
  Rect rect{0, 0, ClientSize().width, ClientSize().height};
  TZUTStyleEdit& style = edit_.Style();
  bool enabled = IsEffectivelyEnabled();
  zut::skin::DrawSkinTexture(canvas, style.Textures(0),
                             ControlSkinState(enabled, pressed_, Hovered(), Focused(), false),
                             rect);
  platform::ui::Color color = SkinColor(
      style.Colors(enabled ? TZUTStyleEdit::ColorText : TZUTStyleEdit::ColorTextDisabled).Value(),
      enabled ? 0xFF000000u : 0xFF8A8A8Au);
  TTextBlockOptions options;
  options.horz = THorzAlign::Center;
  options.vert = TVertAlign::Center;
  DrawTextBlock(canvas, SkinFont(style.Fonts(0), canvas.Ppi()), color, CaptionText().text, rect,
                options);
  if (Focused())
    canvas.DrawFocusRect(rect.Inflate(-Scale(2)), color);
}

bool TZUTEditButton::OnMouseDown(const MouseEvent& event) {
  if (event.button != platform::ui::MouseButton::Left)
    return false;
  mouseDown_ = pressed_ = true;
  Invalidate();
  return true;
}

void TZUTEditButton::OnMouseMove(const MouseEvent& event) {
  if (!mouseDown_)
    return;
  bool inside = Rect{0, 0, ClientSize().width, ClientSize().height}.Contains(event.position);
  if (inside != pressed_) {
    pressed_ = inside;
    Invalidate();
  }
}

void TZUTEditButton::OnMouseUp(const MouseEvent& event) {
  if (!mouseDown_)
    return;
  mouseDown_ = pressed_ = false;
  Invalidate();
  if (Rect{0, 0, ClientSize().width, ClientSize().height}.Contains(event.position))
    Click();
}

bool TZUTEditButton::OnKeyDown(const KeyEvent& event) {
  if ((event.virtualKey == platform::ui::VkSpace || event.virtualKey == platform::ui::VkReturn) &&
      event.modifiers == 0) {
    Click();
    return true;
  }
  return false;
}

void TZUTEditButton::Describe(platform::ui::AccessibleNode& node) const {
  TZUTControl::Describe(node);
  node.role = platform::ui::AccessibleRole::Button;
  node.defaultAction = u"Press";
}

// --- TZUTEdit --------------------------------------------------------------------------------

TZUTEdit::TZUTEdit() : style_(std::make_unique<TZUTStyleEdit>()) {
  style_->OnChanged = [this] {
    ApplyLook();
    Invalidate();
  };
}

TZUTEdit::~TZUTEdit() {
  // The native field goes before the controls that might still be told about it.
  field_.reset();
}

std::u16string TZUTEdit::Text() const {
  return field_ ? field_->Text() : pendingText_;
}

void TZUTEdit::SetText(std::u16string_view text) {
  if (field_) {
    field_->SetText(text); // the field reports the change
    return;
  }
  pendingText_ = std::u16string(text);
  if (onChange)
    onChange();
}

void TZUTEdit::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  if (field_)
    field_->SetReadOnly(readOnly);
}

TZUTEditButton& TZUTEdit::AddButton(std::u16string caption) {
  TZUTEditButton& button = Add<TZUTEditButton>(*this);
  button.SetCaption(std::move(caption));
  button.SetBounds(0, 0, kButtonWidth, 0);
  button.SetAlign(TAlign::alRight);
  buttons_.push_back(&button);
  OnBoundsChanged();
  return button;
}

void TZUTEdit::LocalizeButtons(std::u16string_view section) {
  std::vector<std::u16string> captions;
  for (const TZUTEditButton* button : buttons_)
    captions.push_back(button->Caption());
  zut::LangLocalizeButtons(section, captions);
  for (size_t i = 0; i < buttons_.size(); ++i)
    buttons_[i]->SetCaption(captions[i]);
}

Rect TZUTEdit::ClientArea() const {
  int b = Scale(kBorder);
  return Rect{0, 0, ClientSize().width, ClientSize().height}.Inflate(-b);
}

Rect TZUTEdit::FieldRect() const {
  Rect area = ClientArea();
  for (const TZUTEditButton* button : buttons_)
    if (button->Visible())
      area.right = std::min(area.right, button->BoundsRect().left);
  area.left += Scale(kPadding);
  area.right -= Scale(kPadding);
  platform::ui::Font font = SkinFont(style_->Fonts(0), Ppi());
  int lineHeight = platform::ui::SystemTextMeasurer().GetFontMetrics(font).lineHeight;
  if (TZUTForm* form = Form())
    lineHeight = form->Measurer().GetFontMetrics(font).lineHeight;
  int height = std::min(area.Height(), lineHeight + 2);
  area.top += (area.Height() - height) / 2;
  area.bottom = area.top + height;
  return area;
}

void TZUTEdit::OnAddedToForm(TZUTForm& form) {
  if (fieldForm_ == &form && field_)
    return;
  std::u16string text = Text();
  field_ = form.Window().CreateEdit();
  fieldForm_ = &form;
  if (!field_)
    return;
  field_->onChange = [this] {
    if (onChange)
      onChange();
  };
  field_->onFocusChanged = [this](bool focused) {
    if (focused && !Focused())
      SetFocus();
    Invalidate();
  };
  field_->onNavigationKey = [this](const KeyEvent& event) {
    if (TZUTForm* f = Form())
      f->OnKey(event);
  };
  field_->SetText(text);
  field_->SetReadOnly(readOnly_);
  ApplyLook();
  OnBoundsChanged();
  OnShowingChanged();
}

void TZUTEdit::ApplyLook() {
  if (!field_)
    return;
  bool enabled = IsEffectivelyEnabled();
  field_->SetFont(SkinFont(style_->Fonts(0), Ppi()));
  field_->SetColors(
      SkinColor(
          style_->Colors(enabled ? TZUTStyleEdit::ColorText : TZUTStyleEdit::ColorTextDisabled)
              .Value(),
          enabled ? 0xFF000000u : 0xFF8A8A8Au),
      SkinColor(
          style_
              ->Colors(enabled ? TZUTStyleEdit::ColorContent : TZUTStyleEdit::ColorContentDisabled)
              .Value(),
          0xFFFFFFFFu));
}

void TZUTEdit::OnBoundsChanged() {
  if (field_)
    field_->SetBounds(FieldRect().Offset(ScreenBounds().left, ScreenBounds().top));
}

void TZUTEdit::OnShowingChanged() {
  if (!field_)
    return;
  field_->SetVisible(IsShowing());
  field_->SetEnabled(IsEffectivelyEnabled());
  ApplyLook();
}

void TZUTEdit::OnScaleChanged() {
  style_->SetTargetPpi(Ppi());
  ApplyLook();
  OnBoundsChanged();
}

void TZUTEdit::OnFocusChanged(bool focused) {
  if (focused && field_ && !field_->HasFocus())
    field_->Focus();
  Invalidate();
}

bool TZUTEdit::OnMouseDown(const MouseEvent&) {
  // A click on the frame around the field puts the caret in the field.
  if (field_)
    field_->Focus();
  return false;
}

void TZUTEdit::OnPaint(Canvas& canvas) {
  Rect rect{0, 0, ClientSize().width, ClientSize().height};
  bool enabled = IsEffectivelyEnabled();
  canvas.FillRect(rect, SkinColor(style_
                                      ->Colors(enabled ? TZUTStyleEdit::ColorContent
                                                       : TZUTStyleEdit::ColorContentDisabled)
                                      .Value(),
                                  0xFFFFFFFFu));
  bool focused = Focused();
  canvas.FrameRect(
      rect,
      SkinColor(
          style_->Colors(focused ? TZUTStyleEdit::ColorBorderFocused : TZUTStyleEdit::ColorBorder)
              .Value(),
          0xFF7A7A7Au),
      Scale(kBorder));
}

void TZUTEdit::Describe(platform::ui::AccessibleNode& node) const {
  TZUTControl::Describe(node);
  node.role = platform::ui::AccessibleRole::Edit;
  node.text = Text();
}

} // namespace zut::ui
