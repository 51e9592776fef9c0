#include "platform/ui/image.h"

namespace platform::ui {

Image::Image(int width, int height)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
      pixels_(size_t(width_) * size_t(height_), 0u) {}

Color Image::ColorAt(int x, int y) const {
  uint32_t p = PixelAt(x, y);
  uint32_t a = p >> 24;
  if (a == 0)
    return ColorNone;
  auto unpremultiply = [a](uint32_t c) { return uint8_t((c * 255 + a / 2) / a); };
  return MakeColor(unpremultiply((p >> 16) & 0xFF), unpremultiply((p >> 8) & 0xFF),
                   unpremultiply(p & 0xFF), uint8_t(a));
}

Image Image::FromStraightArgb(int width, int height, std::span<const uint32_t> pixels) {
  Image image(width, height);
  size_t count = std::min(pixels.size(), image.pixels_.size());
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = pixels[i];
    uint32_t a = c >> 24;
    auto premultiply = [a](uint32_t v) { return (v * a + 127) / 255; };
    image.pixels_[i] = (a << 24) | (premultiply((c >> 16) & 0xFF) << 16) |
                       (premultiply((c >> 8) & 0xFF) << 8) | premultiply(c & 0xFF);
  }
  return image;
}

} // namespace platform::ui
