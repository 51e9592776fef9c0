// Fuzz target: the texture data of a skin (a set of "ZUTIMG32" containers, or a plain bitmap).
// Every image read must give its pixels (or a clean error when they do not inflate), and a
// set that reads must write and read back with the same images.
#include "fuzz_support.h"
#include "toolkit/skin/skin_image.h"
#include "toolkit/skin/texture_geometry.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TZUTSkinImage> images;
  try {
    images = ReadSkinImageSet(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const EZUTSkinImageError&) {
    return 0;
  }
  FUZZ_CHECK(!images.empty());
  for (TZUTSkinImage& image : images) {
    try {
      FUZZ_CHECK(image.Pixels().size() == size_t(image.Width()) * size_t(image.Height()));
    } catch (const EZUTSkinImageError&) {
      return 0;
    }
    for (uint32_t frame = 0; frame < image.FrameCount && frame < 4; ++frame) {
      zut::skin::Rect r = zut::skin::FrameRect(image, frame);
      FUZZ_CHECK(r.left >= 0 && r.top >= 0 && r.right <= image.Width() &&
                 r.bottom <= image.Height());
      for (const auto& cell : zut::skin::NineSliceCells(image, r, {0, 0, 37, 23}, 144))
        FUZZ_CHECK(cell.Source.left >= r.left && cell.Source.right <= r.right);
    }
  }
  std::string written = WriteSkinImageSet(images);
  std::vector<TZUTSkinImage> again = ReadSkinImageSet(written);
  FUZZ_CHECK(again.size() == images.size());
  for (size_t i = 0; i < images.size(); ++i)
    FUZZ_CHECK(again[i].Pixels() == images[i].Pixels());
  return 0;
}
