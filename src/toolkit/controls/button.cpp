#include "toolkit/controls/button.h"

#include "toolkit/controls/control_painter.h"
#include "toolkit/controls/form.h"

namespace zut::ui {

using platform::ui::KeyEvent;
using platform::ui::MouseEvent;

TZUTStyleButton::TZUTStyleButton()
    : TZUTStyle({{Text, u"Buttons.Colors.Text"},
                 {TextDisabled, u"Buttons.Colors.TextDisabled"},
                 {TextHover, u"Buttons.Colors.TextHover"},
                 {TextPressed, u"Buttons.Colors.TextPressed"}},
                {{0, u"Common.Fonts.Default"}}, {}, {}, {{Button, u"Buttons.Textures.Button"}},
                nullptr) {}

TZUTButton::TZUTButton() : style_(std::make_unique<TZUTStyleButton>()) {
  style_->OnChanged = [this] { Invalidate(); };
}

TZUTButton::~TZUTButton() = default;

void TZUTButton::SetDefault(bool isDefault) {
  wantDefault_ = isDefault;
  if (TZUTForm* form = Form()) {
    if (isDefault)
      form->SetDefaultButton(this);
    else if (form->DefaultButton() == this)
      form->SetDefaultButton(nullptr);
  }
  Invalidate();
}

bool TZUTButton::IsDefault() const {
  TZUTForm* form = Form();
  return form != nullptr ? form->DefaultButton() == this : wantDefault_;
}

void TZUTButton::SetCancel(bool isCancel) {
  wantCancel_ = isCancel;
  if (TZUTForm* form = Form())
    form->SetCancelButton(isCancel ? this : nullptr);
}

void TZUTButton::Click() {
  if (!IsShowing() || !IsEffectivelyEnabled())
    return;
  TZUTForm* form = Form();
  if (modalResult_ != 0 && form != nullptr)
    form->SetModalResult(modalResult_);
  if (onClick)
    onClick();
}

void TZUTButton::SetPressed(bool pressed) {
  if (pressed_ != pressed) {
    pressed_ = pressed;
    Invalidate();
  }
}

void TZUTButton::OnAddedToForm(TZUTForm& form) {
  if (wantDefault_)
    form.SetDefaultButton(this);
  if (wantCancel_)
    form.SetCancelButton(this);
}

void TZUTButton::OnPaint(Canvas& canvas) {
  bool enabled = IsEffectivelyEnabled();
  Rect rect{0, 0, ClientSize().width, ClientSize().height};
  uint32_t state = ControlSkinState(enabled, pressed_, Hovered(), Focused() || IsDefault(), false);
  zut::skin::DrawSkinTexture(canvas, style_->Textures(TZUTStyleButton::Button), state, rect);

  int colorIndex = !enabled    ? TZUTStyleButton::TextDisabled
                   : pressed_  ? TZUTStyleButton::TextPressed
                   : Hovered() ? TZUTStyleButton::TextHover
                               : TZUTStyleButton::Text;
  platform::ui::Color text =
      SkinColor(style_->Colors(colorIndex).Value(), enabled ? 0xFF000000u : 0xFF8A8A8Au);
  Rect content = zut::skin::SkinTextureContentRect(style_->Textures(TZUTStyleButton::Button), rect,
                                                   canvas.Ppi());
  AccessKeyText caption = CaptionText();
  TTextBlockOptions options;
  options.horz = THorzAlign::Center;
  options.vert = TVertAlign::Center;
  options.accessKeyIndex = caption.keyIndex;
  DrawTextBlock(canvas, SkinFont(style_->Fonts(0), canvas.Ppi()), text, caption.text, content,
                options);
  if (Focused())
    canvas.DrawFocusRect(rect.Inflate(-Scale(3)), text);
}

bool TZUTButton::OnMouseDown(const MouseEvent& event) {
  if (event.button != platform::ui::MouseButton::Left)
    return false;
  mouseDown_ = true;
  SetPressed(true);
  return true;
}

void TZUTButton::OnMouseMove(const MouseEvent& event) {
  if (mouseDown_)
    SetPressed(Rect{0, 0, ClientSize().width, ClientSize().height}.Contains(event.position));
}

void TZUTButton::OnMouseUp(const MouseEvent& event) {
  if (!mouseDown_)
    return;
  mouseDown_ = false;
  SetPressed(false);
  if (Rect{0, 0, ClientSize().width, ClientSize().height}.Contains(event.position))
    Click();
}

bool TZUTButton::OnKeyDown(const KeyEvent& event) {
  if (event.modifiers != 0)
    return false;
  if (event.virtualKey == platform::ui::VkSpace) {
    spaceDown_ = true;
    SetPressed(true);
    return true;
  }
  if (event.virtualKey == platform::ui::VkReturn) {
    Click();
    return true;
  }
  return false;
}

bool TZUTButton::OnKeyUp(const KeyEvent& event) {
  if (event.virtualKey != platform::ui::VkSpace || !spaceDown_)
    return false;
  spaceDown_ = false;
  SetPressed(false);
  Click();
  return true;
}

void TZUTButton::OnFocusChanged(bool focused) {
  if (!focused && spaceDown_) {
    spaceDown_ = false;
    SetPressed(false);
  }
  Invalidate();
}

void TZUTButton::OnScaleChanged() {
  style_->SetTargetPpi(Ppi());
}

void TZUTButton::Describe(platform::ui::AccessibleNode& node) const {
  TZUTControl::Describe(node);
  node.role = platform::ui::AccessibleRole::Button;
  node.defaultAction = u"Press";
}

} // namespace zut::ui
