// The surface every control paints on: the form's back buffer, an image, or (in tests) a
// recording of the calls.
//
// Coordinates are device pixels relative to the current origin (Translate), which starts at the
// top-left of the surface; clipping is to the intersection of every IntersectClip since the
// last Save. Colours with alpha blend over what is there.
//
// Threading: a canvas belongs to the thread that painted with it, for the one paint.
#pragma once

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform::ui {

// Measurement (TextMeasurer) is the canvas's font system's, so a recording canvas measures
// the way it draws.
class Canvas : public TextMeasurer {
public:
  virtual ~Canvas() = default;

  // The pixels per inch the surface is painted at (what ScaleByPpi takes).
  virtual int Ppi() const = 0;

  virtual void FillRect(const Rect& rect, Color color) = 0;
  // A frame of that thickness inside rect.
  virtual void FrameRect(const Rect& rect, Color color, int thickness = 1) = 0;
  // The focus cue: a dotted one-pixel frame inside rect.
  virtual void DrawFocusRect(const Rect& rect, Color color) = 0;
  // From `from` up to but not including `to`, as LineTo draws; width in pixels.
  virtual void DrawLine(Point from, Point to, Color color, int width = 1) = 0;
  // The source part of the image scaled into dest (smooth filtering when the sizes differ),
  // blended with the image's alpha times opacity / 255.
  virtual void DrawImage(const Image& image, const Rect& source, const Rect& dest,
                         uint8_t opacity = 255) = 0;
  // One line of text with the top of its cell at origin; underline and strike-out as the font
  // says.
  virtual void DrawText(std::u16string_view text, const Font& font, Point origin, Color color) = 0;

  virtual void IntersectClip(const Rect& rect) = 0;
  virtual void Translate(int dx, int dy) = 0;
  // Save pushes origin and clip; Restore pops them.
  virtual void Save() = 0;
  virtual void Restore() = 0;
};

// Restores the canvas state saved at construction when it leaves scope.
class CanvasStateSaver {
public:
  explicit CanvasStateSaver(Canvas& canvas) : canvas_(canvas) { canvas_.Save(); }
  ~CanvasStateSaver() { canvas_.Restore(); }
  CanvasStateSaver(const CanvasStateSaver&) = delete;
  CanvasStateSaver& operator=(const CanvasStateSaver&) = delete;

private:
  Canvas& canvas_;
};

// A canvas that paints into target (which keeps its size); the pixels are complete in target
// when the canvas has been destroyed. Used for screenshots, off-screen rendering and the tools.
std::unique_ptr<Canvas> CreateImageCanvas(Image& target, int ppi);

} // namespace platform::ui
