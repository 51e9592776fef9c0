#include "toolkit/controls/progress_bar.h"

#include "toolkit/controls/control_painter.h"

#include <algorithm>

namespace zut::ui {

TZUTStyleProgressBar::TZUTStyleProgressBar()
    : TZUTStyle({}, {}, {}, {}, {{0, u"ProgressBar.Texture"}}, nullptr) {}

TZUTProgressBar::TZUTProgressBar() : style_(std::make_unique<TZUTStyleProgressBar>()) {
  style_->OnChanged = [this] { Invalidate(); };
  SetTabStop(false);
}

TZUTProgressBar::~TZUTProgressBar() = default;

void TZUTProgressBar::SetPosition(int position) {
  position = std::clamp(position, 0, max_);
  if (position_ != position) {
    position_ = position;
    Invalidate();
  }
}

void TZUTProgressBar::SetMax(int max) {
  max_ = std::max(max, 1);
  position_ = std::min(position_, max_);
  Invalidate();
}

void TZUTProgressBar::OnPaint(Canvas& canvas) {
  const TZUTResourceTexture& texture = style_->Textures(0);
  Rect rect{0, 0, ClientSize().width, ClientSize().height};
  uint32_t enabled = IsEffectivelyEnabled() ? ssNormal : ssDisabled;
  zut::skin::DrawSkinTexture(canvas, texture, enabled, rect);
  int filled = platform::ui::MulDiv(rect.Width(), position_, max_);
  if (filled > 0) {
    platform::ui::CanvasStateSaver saver(canvas);
    canvas.IntersectClip({0, 0, filled, rect.Height()});
    zut::skin::DrawSkinTexture(canvas, texture, enabled | ssChecked, rect);
  }
}

void TZUTProgressBar::OnScaleChanged() {
  style_->SetTargetPpi(Ppi());
}

void TZUTProgressBar::Describe(platform::ui::AccessibleNode& node) const {
  TZUTControl::Describe(node);
  node.role = platform::ui::AccessibleRole::ProgressBar;
  std::string percent = std::to_string(platform::ui::MulDiv(position_, 100, max_)) + "%";
  node.text = std::u16string(percent.begin(), percent.end());
}

} // namespace zut::ui
