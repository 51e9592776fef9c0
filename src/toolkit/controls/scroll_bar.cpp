#include "toolkit/controls/scroll_bar.h"

#include "toolkit/controls/control_painter.h"

#include <algorithm>

namespace zut::ui {

namespace {
// The arrow buttons are parts 0 (up) and 1 (down) of the buttons texture.
constexpr uint32_t kDownPart = 1u << 16;
constexpr int kMinThumb = 12;
} // namespace

TZUTStyleScrollBar::TZUTStyleScrollBar()
    : TZUTStyle({}, {}, {}, {},
                {{Track, u"ScrollBox.Textures.Vert.Background"},
                 {Buttons, u"ScrollBox.Textures.Vert.Buttons"},
                 {Thumb, u"ScrollBox.Textures.Vert.Thumb"}},
                nullptr) {}

TZUTVerticalScrollBar::TZUTVerticalScrollBar(std::function<void()> invalidate)
    : invalidate_(std::move(invalidate)) {
  style_.OnChanged = [this] { invalidate_(); };
}

void TZUTVerticalScrollBar::SetBounds(const Rect& bounds, int ppi) {
  bounds_ = bounds;
  ppi_ = ppi;
  style_.SetTargetPpi(ppi);
}

void TZUTVerticalScrollBar::SetRange(int content, int page, int line) {
  content_ = std::max(content, 0);
  page_ = std::max(page, 0);
  line_ = std::max(line, 1);
  SetPosition(position_);
}

void TZUTVerticalScrollBar::SetPosition(int position) {
  position = std::clamp(position, 0, MaxPosition());
  if (position != position_) {
    position_ = position;
    invalidate_();
    if (onScroll)
      onScroll();
  }
}

Rect TZUTVerticalScrollBar::UpButton() const {
  return {bounds_.left, bounds_.top, bounds_.right,
          bounds_.top + std::min(bounds_.Width(), bounds_.Height() / 2)};
}

Rect TZUTVerticalScrollBar::DownButton() const {
  return {bounds_.left, bounds_.bottom - std::min(bounds_.Width(), bounds_.Height() / 2),
          bounds_.right, bounds_.bottom};
}

Rect TZUTVerticalScrollBar::Thumb() const {
  if (!Needed())
    return {};
  int trackTop = UpButton().bottom, trackBottom = DownButton().top;
  int track = trackBottom - trackTop;
  int minThumb = platform::ui::ScaleByPpi(kMinThumb, ppi_);
  int height = std::max(minThumb, int(int64_t(track) * page_ / content_));
  if (height >= track)
    return {};
  int top = trackTop + int(int64_t(track - height) * position_ / MaxPosition());
  return {bounds_.left, top, bounds_.right, top + height};
}

void TZUTVerticalScrollBar::Paint(Canvas& canvas, bool enabled) {
  enabled = enabled && Needed();
  zut::skin::DrawSkinTexture(canvas, style_.Textures(TZUTStyleScrollBar::Track),
                             enabled ? ssNormal : ssDisabled, bounds_);
  auto buttonState = [&](Part part) {
    return !enabled ? ssDisabled : pressed_ == part ? ssPressed : ssNormal;
  };
  zut::skin::DrawSkinTexture(canvas, style_.Textures(TZUTStyleScrollBar::Buttons),
                             buttonState(Part::Up), UpButton());
  zut::skin::DrawSkinTexture(canvas, style_.Textures(TZUTStyleScrollBar::Buttons),
                             buttonState(Part::Down) | kDownPart, DownButton());
  Rect thumb = Thumb();
  if (enabled && !thumb.IsEmpty())
    zut::skin::DrawSkinTexture(canvas, style_.Textures(TZUTStyleScrollBar::Thumb),
                               pressed_ == Part::Thumb ? ssPressed : ssNormal, thumb);
}

TZUTVerticalScrollBar::Part TZUTVerticalScrollBar::HitTest(platform::ui::Point p) const {
  if (!bounds_.Contains(p) || !Needed())
    return Part::None;
  if (UpButton().Contains(p))
    return Part::Up;
  if (DownButton().Contains(p))
    return Part::Down;
  Rect thumb = Thumb();
  if (thumb.Contains(p))
    return Part::Thumb;
  return p.y < thumb.top ? Part::PageUp : Part::PageDown;
}

bool TZUTVerticalScrollBar::MouseDown(platform::ui::Point p) {
  pressed_ = HitTest(p);
  switch (pressed_) {
  case Part::None:
    return bounds_.Contains(p);
  case Part::Up:
    SetPosition(position_ - line_);
    break;
  case Part::Down:
    SetPosition(position_ + line_);
    break;
  case Part::PageUp:
    SetPosition(position_ - page_);
    break;
  case Part::PageDown:
    SetPosition(position_ + page_);
    break;
  case Part::Thumb:
    dragOffset_ = p.y - Thumb().top;
    break;
  }
  invalidate_();
  return true;
}

void TZUTVerticalScrollBar::MouseMove(platform::ui::Point p) {
  if (pressed_ != Part::Thumb)
    return;
  Rect thumb = Thumb();
  int trackTop = UpButton().bottom;
  int travel = DownButton().top - trackTop - thumb.Height();
  if (travel <= 0)
    return;
  int top = std::clamp(p.y - dragOffset_, trackTop, trackTop + travel);
  SetPosition(int(int64_t(top - trackTop) * MaxPosition() / travel));
}

void TZUTVerticalScrollBar::MouseUp(platform::ui::Point) {
  if (pressed_ != Part::None) {
    pressed_ = Part::None;
    invalidate_();
  }
}

} // namespace zut::ui
