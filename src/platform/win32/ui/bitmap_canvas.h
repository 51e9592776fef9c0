// The canvas of the Windows backend: painting straight into 32-bit premultiplied pixels laid
// out as a top-down DIB (an Image's own pixels, or the DIB section behind a window's memory DC).
#pragma once

#include "platform/ui/canvas.h"

#include <vector>

namespace platform::win32 {

// Shapes and images are blended in the pixels here, so that alpha is kept exactly (GDI's own
// drawing clears the alpha byte of what it touches); text is rendered by GDI as a coverage mask
// and blended the same way. The pixels must outlive the canvas.
class BitmapCanvas : public ui::Canvas {
public:
  // clip: what may be painted (a window's dirty rectangle); the whole bitmap when null.
  BitmapCanvas(uint32_t* pixels, int width, int height, int ppi, const ui::Rect* clip = nullptr);

  int Ppi() const override { return ppi_; }
  void FillRect(const ui::Rect& rect, ui::Color color) override;
  void FrameRect(const ui::Rect& rect, ui::Color color, int thickness) override;
  void DrawFocusRect(const ui::Rect& rect, ui::Color color) override;
  void DrawLine(ui::Point from, ui::Point to, ui::Color color, int width) override;
  void DrawImage(const ui::Image& image, const ui::Rect& source, const ui::Rect& dest,
                 uint8_t opacity) override;
  void DrawText(std::u16string_view text, const ui::Font& font, ui::Point origin,
                ui::Color color) override;
  void IntersectClip(const ui::Rect& rect) override;
  void Translate(int dx, int dy) override;
  void Save() override;
  void Restore() override;

private:
  struct State {
    ui::Point origin;
    ui::Rect clip; // device pixels of the bitmap
  };
  // rect (in the current origin's coordinates) as bitmap pixels that may be painted.
  ui::Rect Visible(const ui::Rect& rect) const;
  // Blends the colour over every pixel of area (bitmap pixels, already clipped).
  void Fill(const ui::Rect& area, ui::Color color);
  // Blends the colour over area, each pixel weighted by coverage (0-255, area's size, row by row).
  void FillMasked(const ui::Rect& area, ui::Color color, const uint8_t* coverage);

  uint32_t* pixels_;
  int width_;
  int height_;
  int ppi_;
  State state_;
  std::vector<State> saved_;
};

} // namespace platform::win32
