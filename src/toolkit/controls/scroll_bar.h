// A vertical scroll bar that a scrolling control draws and feeds with its mouse input: the two
// arrow buttons, the track and the thumb from the skin's scroll textures; arrows scroll a line,
// the track a page, the thumb drags. Not a control itself: it lives in its owner's coordinates.
#pragma once

#include "platform/ui/canvas.h"
#include "platform/ui/input.h"
#include "toolkit/skin/style.h"

#include <functional>

namespace zut::ui {

using platform::ui::Canvas;
using platform::ui::Rect;

class TZUTStyleScrollBar : public TZUTStyle {
public:
  enum Texture { Track = 0, Buttons = 1, Thumb = 2 };
  TZUTStyleScrollBar();
};

class TZUTVerticalScrollBar {
public:
  // Width at 96 PPI.
  static constexpr int kWidth = 17;

  explicit TZUTVerticalScrollBar(std::function<void()> invalidate);

  // The bar's rectangle in the owner's coordinates, and the PPI it is drawn at.
  void SetBounds(const Rect& bounds, int ppi);
  const Rect& Bounds() const { return bounds_; }
  // Content height, visible height and a line's height, in pixels.
  void SetRange(int content, int page, int line);
  int Position() const { return position_; }
  // Clamped to 0..content - page; onScroll fires on a change.
  void SetPosition(int position);
  bool Needed() const { return content_ > page_; }
  int MaxPosition() const { return content_ > page_ ? content_ - page_ : 0; }

  void Paint(Canvas& canvas, bool enabled);
  // Mouse input in the owner's coordinates; true when the bar took the press.
  bool MouseDown(platform::ui::Point p);
  void MouseMove(platform::ui::Point p);
  void MouseUp(platform::ui::Point p);

  Rect UpButton() const;
  Rect DownButton() const;
  Rect Thumb() const;

  std::function<void()> onScroll;
  TZUTStyleScrollBar& Style() { return style_; }

private:
  enum class Part { None, Up, Down, PageUp, PageDown, Thumb };
  Part HitTest(platform::ui::Point p) const;

  TZUTStyleScrollBar style_;
  std::function<void()> invalidate_;
  Rect bounds_;
  int ppi_ = 96;
  int content_ = 0, page_ = 0, line_ = 1, position_ = 0;
  Part pressed_ = Part::None;
  int dragOffset_ = 0;
};

} // namespace zut::ui
