// Images in memory, and PNG decoding and encoding.
//
// Pixels are 32-bit premultiplied ARGB words (alpha in the high byte), top row first, with no
// padding between rows: the layout of cairo's ARGB32 surfaces and of a top-down 32-bit DIB, so
// both backends draw an Image without converting it.
//
// Threading: an Image is a value; the codec functions may be called from any thread.
#pragma once

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform::ui {

class Image {
public:
  Image() = default;
  // Fully transparent.
  Image(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Size Dimensions() const { return {width_, height_}; }
  bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }

  uint32_t* Pixels() { return pixels_.data(); }
  const uint32_t* Pixels() const { return pixels_.data(); }
  // Premultiplied, as stored.
  uint32_t PixelAt(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
  // Straight alpha, as a Color (for tests and pixel checks).
  Color ColorAt(int x, int y) const;

  // Takes straight-alpha ARGB words (as skins and decoders deliver them) and premultiplies.
  static Image FromStraightArgb(int width, int height, std::span<const uint32_t> pixels);

private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
};

// False with ErrorBadFormat (platform/errors.h) for data that is not a PNG the backend can read.
// Host: libpng; Windows: WIC.
bool DecodePng(std::span<const uint8_t> data, Image& image);
// The image of an icon file (ICO) nearest to wanted: the smallest one at least that large, else
// the largest. Entries may be 32-bit DIBs (alpha channel), 24-bit DIBs (AND mask for
// transparency) or PNGs. False with ErrorBadFormat for anything else or damaged data.
bool DecodeIcon(std::span<const uint8_t> data, Size wanted, Image& image);
// An 8-bit RGBA PNG of the image (screenshots, tools). False with the last error on failure.
bool EncodePng(const Image& image, std::vector<uint8_t>& png);

} // namespace platform::ui
