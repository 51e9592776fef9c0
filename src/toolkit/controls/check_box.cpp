#include "toolkit/controls/check_box.h"

#include "toolkit/controls/control_painter.h"

#include <algorithm>

namespace zut::ui {

using platform::ui::KeyEvent;
using platform::ui::MouseEvent;

namespace {
// Between the box and its caption, at 96 PPI.
constexpr int kCaptionGap = 6;
} // namespace

TZUTStyleCheckBox::TZUTStyleCheckBox(std::u16string_view texture)
    : TZUTStyle({{Text, u"Labels.Colors.Text"}, {TextDisabled, u"Labels.Colors.TextDisabled"}},
                {{0, u"Common.Fonts.Default"}}, {}, {}, {{Box, texture}}, nullptr) {}

TZUTCustomCheckControl::TZUTCustomCheckControl(std::u16string_view texture)
    : style_(std::make_unique<TZUTStyleCheckBox>(texture)) {
  style_->OnChanged = [this] { Invalidate(); };
}

void TZUTCustomCheckControl::SetChecked(bool checked) {
  if (checked_ == checked)
    return;
  checked_ = checked;
  Invalidate();
  CheckedChanged();
}

void TZUTCustomCheckControl::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  Invalidate();
}

void TZUTCustomCheckControl::UserClick() {
  if (!IsShowing() || !IsEffectivelyEnabled())
    return;
  Toggle();
  if (onClick)
    onClick();
}

void TZUTCustomCheckControl::SetPressed(bool pressed) {
  if (pressed_ != pressed) {
    pressed_ = pressed;
    Invalidate();
  }
}

void TZUTCustomCheckControl::OnPaint(Canvas& canvas) {
  int ppi = canvas.Ppi();
  bool enabled = IsEffectivelyEnabled();
  const TZUTResourceTexture& texture = style_->Textures(TZUTStyleCheckBox::Box);
  Size box = TextureFrameSize(texture, ppi);
  int height = ClientSize().height;
  Rect boxRect = Rect::FromSize(0, (height - box.height) / 2, box.width, box.height);
  zut::skin::DrawSkinTexture(canvas, texture,
                             ControlSkinState(enabled, pressed_, Hovered(), Focused(), checked_),
                             boxRect);

  platform::ui::Font font = SkinFont(style_->Fonts(0), ppi);
  platform::ui::Color text = SkinColor(
      style_->Colors(enabled ? TZUTStyleCheckBox::Text : TZUTStyleCheckBox::TextDisabled).Value(),
      enabled ? 0xFF000000u : 0xFF8A8A8Au);
  AccessKeyText caption = CaptionText();
  Rect textRect{box.width + Scale(kCaptionGap), 0, ClientSize().width, height};
  Size used = MeasureTextBlock(canvas, font, caption.text, textRect.Width(), wordWrap_);
  TTextBlockOptions options;
  options.vert = TVertAlign::Center;
  options.wordWrap = wordWrap_;
  options.accessKeyIndex = caption.keyIndex;
  DrawTextBlock(canvas, font, text, caption.text, textRect, options);
  if (Focused() && !caption.text.empty()) {
    int top = std::max(0, (height - used.height) / 2 - 1);
    Rect cue{textRect.left - 2, top, std::min(textRect.left + used.width + 2, ClientSize().width),
             std::min(height, top + used.height + 2)};
    canvas.DrawFocusRect(cue, text);
  }
}

bool TZUTCustomCheckControl::OnMouseDown(const MouseEvent& event) {
  if (event.button != platform::ui::MouseButton::Left)
    return false;
  mouseDown_ = true;
  SetPressed(true);
  return true;
}

void TZUTCustomCheckControl::OnMouseMove(const MouseEvent& event) {
  if (mouseDown_)
    SetPressed(Rect{0, 0, ClientSize().width, ClientSize().height}.Contains(event.position));
}

void TZUTCustomCheckControl::OnMouseUp(const MouseEvent& event) {
  if (!mouseDown_)
    return;
  mouseDown_ = false;
  SetPressed(false);
  if (Rect{0, 0, ClientSize().width, ClientSize().height}.Contains(event.position))
    UserClick();
}

bool TZUTCustomCheckControl::OnKeyDown(const KeyEvent& event) {
  if (event.virtualKey == platform::ui::VkSpace && event.modifiers == 0) {
    spaceDown_ = true;
    SetPressed(true);
    return true;
  }
  return false;
}

bool TZUTCustomCheckControl::OnKeyUp(const KeyEvent& event) {
  if (event.virtualKey != platform::ui::VkSpace || !spaceDown_)
    return false;
  spaceDown_ = false;
  SetPressed(false);
  UserClick();
  return true;
}

void TZUTCustomCheckControl::OnFocusChanged(bool focused) {
  if (!focused && spaceDown_) {
    spaceDown_ = false;
    SetPressed(false);
  }
  Invalidate();
}

void TZUTCustomCheckControl::OnAccessKey() {
  SetFocus();
  UserClick();
}

void TZUTCustomCheckControl::OnScaleChanged() {
  style_->SetTargetPpi(Ppi());
}

void TZUTCustomCheckControl::Describe(platform::ui::AccessibleNode& node) const {
  TZUTControl::Describe(node);
  node.role = platform::ui::AccessibleRole::CheckBox;
  node.checked = checked_ ? platform::ui::CheckState::Checked : platform::ui::CheckState::Unchecked;
  node.defaultAction = checked_ ? u"Uncheck" : u"Check";
}

TZUTCheckBox::TZUTCheckBox() : TZUTCustomCheckControl(u"Buttons.Textures.CheckBox") {}

TZUTRadioBox::TZUTRadioBox() : TZUTCustomCheckControl(u"Buttons.Textures.RadioBox") {}

std::vector<TZUTRadioBox*> TZUTRadioBox::Group() const {
  std::vector<TZUTRadioBox*> group;
  if (Parent() == nullptr)
    return group;
  for (auto& sibling : Parent()->Children())
    if (auto* radio = dynamic_cast<TZUTRadioBox*>(sibling.get()); radio && radio->group_ == group_)
      group.push_back(radio);
  return group;
}

void TZUTRadioBox::CheckedChanged() {
  if (!Checked())
    return;
  for (TZUTRadioBox* other : Group())
    if (other != this)
      other->SetChecked(false);
}

bool TZUTRadioBox::OnKeyDown(const KeyEvent& event) {
  bool forward =
      event.virtualKey == platform::ui::VkDown || event.virtualKey == platform::ui::VkRight;
  bool backward =
      event.virtualKey == platform::ui::VkUp || event.virtualKey == platform::ui::VkLeft;
  if ((!forward && !backward) || event.modifiers != 0)
    return TZUTCustomCheckControl::OnKeyDown(event);
  std::vector<TZUTRadioBox*> group = Group();
  auto self = std::find(group.begin(), group.end(), this);
  if (self == group.end())
    return false;
  size_t n = group.size();
  size_t i = size_t(self - group.begin());
  for (size_t step = 1; step < n; ++step) {
    TZUTRadioBox* next = group[(forward ? i + step : i + n - step) % n];
    if (next->CanFocus()) {
      next->SetFocus();
      next->UserClick();
      break;
    }
  }
  return true;
}

void TZUTRadioBox::Describe(platform::ui::AccessibleNode& node) const {
  TZUTCustomCheckControl::Describe(node);
  node.role = platform::ui::AccessibleRole::RadioButton;
  node.defaultAction = u"Select";
}

} // namespace zut::ui
