// Host backend: PNG decoding and encoding with libpng's simplified API.
#include "platform/errors.h"
#include "platform/ui/image.h"

#include <png.h>

namespace platform::ui {
namespace {

// More pixels than any picture of a setup has; a header that claims more is taken as damaged
// rather than allocated.
constexpr uint64_t MaxPixels = uint64_t{1} << 26;

} // namespace

bool DecodePng(std::span<const uint8_t> data, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (data.empty() || !png_image_begin_read_from_memory(&png, data.data(), data.size())) {
    png_image_free(&png);
    SetLastError(ErrorBadFormat);
    return false;
  }
  if (png.width == 0 || png.height == 0 || uint64_t{png.width} * png.height > MaxPixels) {
    png_image_free(&png);
    SetLastError(ErrorBadFormat);
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    SetLastError(ErrorBadFormat);
    return false;
  }
  std::vector<uint32_t> argb(size_t(png.width) * png.height);
  for (size_t i = 0; i < argb.size(); ++i) {
    const uint8_t* p = &rgba[i * 4];
    argb[i] = MakeColor(p[0], p[1], p[2], p[3]);
  }
  image = Image::FromStraightArgb(int(png.width), int(png.height), argb);
  return true;
}

bool EncodePng(const Image& image, std::vector<uint8_t>& out) {
  if (image.IsEmpty()) {
    SetLastError(ErrorInvalidParameter);
    return false;
  }
  std::vector<uint8_t> rgba(size_t(image.Width()) * image.Height() * 4);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      Color c = image.ColorAt(x, y);
      uint8_t* p = &rgba[(size_t(y) * image.Width() + x) * 4];
      p[0] = RedOf(c);
      p[1] = GreenOf(c);
      p[2] = BlueOf(c);
      p[3] = AlphaOf(c);
    }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.Width());
  png.height = png_uint_32(image.Height());
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(png, size, 0, rgba.data(), 0, nullptr)) {
    SetLastError(ErrorNotEnoughMemory);
    return false;
  }
  out.resize(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
    out.clear();
    SetLastError(ErrorNotEnoughMemory);
    return false;
  }
  out.resize(size);
  return true;
}

} // namespace platform::ui
