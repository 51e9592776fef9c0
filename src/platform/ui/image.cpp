#include "platform/ui/image.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstring>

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

namespace {

uint32_t ReadLe(std::span<const uint8_t> data, size_t at, size_t bytes) {
  uint32_t value = 0;
  for (size_t i = 0; i < bytes; ++i)
    value |= uint32_t(data[at + i]) << (8 * i);
  return value;
}

bool BadFormat() {
  SetLastError(ErrorBadFormat);
  return false;
}

// A DIB as icons store it: the header's height counts the colour rows and the AND mask, rows
// run bottom-up, each padded to 32 bits.
bool DecodeIconDib(std::span<const uint8_t> dib, Image& image) {
  if (dib.size() < 40)
    return BadFormat();
  const uint32_t headerSize = ReadLe(dib, 0, 4);
  const int32_t width = static_cast<int32_t>(ReadLe(dib, 4, 4));
  const int32_t doubleHeight = static_cast<int32_t>(ReadLe(dib, 8, 4));
  const uint32_t bitCount = ReadLe(dib, 14, 2);
  const uint32_t compression = ReadLe(dib, 16, 4);
  const int32_t height = doubleHeight / 2;
  if (headerSize < 40 || headerSize > dib.size() || width <= 0 || width > 256 || height <= 0 ||
      height > 256 || compression != 0 || (bitCount != 32 && bitCount != 24))
    return BadFormat();
  const size_t colorStride = (size_t(width) * bitCount / 8 + 3) & ~size_t(3);
  const size_t maskStride = ((size_t(width) + 31) / 32) * 4;
  const size_t colorAt = headerSize;
  const size_t maskAt = colorAt + colorStride * size_t(height);
  // A 32-bit icon may leave out its mask: the alpha channel says everything.
  const bool hasMask = maskAt + maskStride * size_t(height) <= dib.size();
  if (maskAt > dib.size() || (bitCount == 24 && !hasMask))
    return BadFormat();
  bool anyAlpha = false;
  if (bitCount == 32)
    for (int32_t y = 0; y < height && !anyAlpha; ++y)
      for (int32_t x = 0; x < width && !anyAlpha; ++x)
        anyAlpha = dib[colorAt + size_t(y) * colorStride + size_t(x) * 4 + 3] != 0;
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (int32_t row = 0; row < height; ++row) {
    const int32_t y = height - 1 - row;
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = colorAt + size_t(row) * colorStride + size_t(x) * (bitCount / 8);
      uint32_t alpha = 255;
      if (bitCount == 32 && anyAlpha)
        alpha = dib[at + 3];
      else if (hasMask) {
        const uint8_t bits = dib[maskAt + size_t(row) * maskStride + size_t(x) / 8];
        alpha = (bits & (0x80 >> (x % 8))) ? 0 : 255;
      }
      pixels[size_t(y) * size_t(width) + size_t(x)] =
          alpha << 24 | uint32_t(dib[at + 2]) << 16 | uint32_t(dib[at + 1]) << 8 | dib[at];
    }
  }
  image = Image::FromStraightArgb(width, height, pixels);
  return true;
}

} // namespace

bool DecodeIcon(std::span<const uint8_t> data, Size wanted, Image& image) {
  if (data.size() < 6 || ReadLe(data, 0, 2) != 0 || ReadLe(data, 2, 2) != 1)
    return BadFormat();
  const size_t count = ReadLe(data, 4, 2);
  if (count == 0 || data.size() < 6 + 16 * count)
    return BadFormat();
  // The entry to decode: the smallest at least as large as wanted, else the largest.
  size_t best = count;
  int bestSide = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = 6 + 16 * i;
    const int side = data[entry] == 0 ? 256 : data[entry]; // 0 stands for 256
    const int want = std::max(wanted.width, wanted.height);
    const bool better = best == count || (side >= want && (bestSide < want || side < bestSide)) ||
                        (side < want && bestSide < want && side > bestSide);
    if (better) {
      best = i;
      bestSide = side;
    }
  }
  const size_t entry = 6 + 16 * best;
  const size_t size = ReadLe(data, entry + 8, 4);
  const size_t offset = ReadLe(data, entry + 12, 4);
  if (offset > data.size() || size > data.size() - offset || size < 8)
    return BadFormat();
  const std::span<const uint8_t> bytes = data.subspan(offset, size);
  static const uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(bytes.data(), pngSignature, sizeof pngSignature) == 0)
    return DecodePng(bytes, image);
  return DecodeIconDib(bytes, image);
}

} // namespace platform::ui
