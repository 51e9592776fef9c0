// Icons as language files carry them: one or more images in an ICO file, as 32-bit DIBs (alpha
// channel), 24-bit DIBs (AND mask) or PNGs.
#include "platform/errors.h"
#include "platform/ui/image.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(uint8_t(value >> (8 * i)));
}

// A DIB of side x side pixels: colour(x, y) gives straight ARGB; with 24 bits the pixels whose
// alpha is 0 are masked out.
std::vector<uint8_t> Dib(int side, int bits, uint32_t (*colour)(int x, int y)) {
  std::vector<uint8_t> dib;
  Put(dib, 40, 4);
  Put(dib, uint32_t(side), 4);
  Put(dib, uint32_t(side * 2), 4);
  Put(dib, 1, 2);
  Put(dib, uint32_t(bits), 2);
  for (int i = 0; i < 6; ++i)
    Put(dib, 0, 4);
  const size_t stride = (size_t(side) * bits / 8 + 3) & ~size_t(3);
  for (int row = 0; row < side; ++row) {
    size_t start = dib.size();
    for (int x = 0; x < side; ++x) {
      uint32_t c = colour(x, side - 1 - row);
      Put(dib, c & 0xFFFFFF, 3);
      if (bits == 32)
        dib.push_back(uint8_t(c >> 24));
    }
    dib.resize(start + stride, 0);
  }
  const size_t maskStride = ((size_t(side) + 31) / 32) * 4;
  for (int row = 0; row < side; ++row) {
    std::vector<uint8_t> mask(maskStride, 0);
    for (int x = 0; x < side; ++x)
      if ((colour(x, side - 1 - row) >> 24) == 0)
        mask[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    dib.insert(dib.end(), mask.begin(), mask.end());
  }
  return dib;
}

std::vector<uint8_t> Ico(const std::vector<std::pair<int, std::vector<uint8_t>>>& images) {
  std::vector<uint8_t> ico;
  Put(ico, 0, 2);
  Put(ico, 1, 2);
  Put(ico, uint32_t(images.size()), 2);
  uint32_t offset = uint32_t(6 + 16 * images.size());
  for (const auto& [side, bytes] : images) {
    ico.push_back(uint8_t(side == 256 ? 0 : side));
    ico.push_back(uint8_t(side == 256 ? 0 : side));
    Put(ico, 0, 2);
    Put(ico, 1, 2);
    Put(ico, 32, 2);
    Put(ico, uint32_t(bytes.size()), 4);
    Put(ico, offset, 4);
    offset += uint32_t(bytes.size());
  }
  for (const auto& image : images)
    ico.insert(ico.end(), image.second.begin(), image.second.end());
  return ico;
}

// Red top half, half-transparent blue bottom-left, transparent bottom-right.
uint32_t Quarters(int x, int y) {
  if (y < 8)
    return 0xFFFF0000;
  return x < 8 ? 0x800000FF : 0x00000000;
}
uint32_t Green(int, int) {
  return 0xFF00FF00;
}

TEST(IconCodec, DecodesEachKindOfImageTopRowFirst) {
  std::vector<uint8_t> png;
  std::vector<uint32_t> pixels(256);
  for (int i = 0; i < 256; ++i)
    pixels[size_t(i)] = Quarters(i % 16, i / 16);
  ASSERT_TRUE(EncodePng(Image::FromStraightArgb(16, 16, pixels), png));
  struct Case {
    const char* kind;
    std::vector<uint8_t> ico;
    uint8_t halfAlpha; // what the half-transparent quarter becomes
  };
  const Case cases[] = {
      {"32-bit DIB", Ico({{16, Dib(16, 32, Quarters)}}), 0x80},
      {"24-bit DIB with mask", Ico({{16, Dib(16, 24, Quarters)}}), 0xFF},
      {"PNG", Ico({{16, png}}), 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Image image;
    ASSERT_TRUE(DecodeIcon(c.ico, {16, 16}, image));
    ASSERT_EQ(image.Dimensions(), (Size{16, 16}));
    EXPECT_EQ(image.ColorAt(3, 2), MakeColor(255, 0, 0));
    EXPECT_EQ(image.ColorAt(2, 12), MakeColor(0, 0, 255, c.halfAlpha));
    EXPECT_EQ(image.ColorAt(12, 12), ColorNone);
  }
}

TEST(IconCodec, TakesTheSmallestImageAtLeastAsLargeAsWanted) {
  const std::vector<uint8_t> ico =
      Ico({{48, Dib(48, 32, Green)}, {16, Dib(16, 32, Green)}, {32, Dib(32, 32, Green)}});
  const std::pair<int, int> cases[] = {{16, 16}, {20, 32}, {32, 32}, {40, 48}, {64, 48}};
  for (auto [wanted, side] : cases) {
    Image image;
    ASSERT_TRUE(DecodeIcon(ico, {wanted, wanted}, image)) << wanted;
    EXPECT_EQ(image.Width(), side) << wanted;
  }
}

TEST(IconCodec, DamagedOrForeignDataIsABadFormat) {
  const std::vector<uint8_t> good = Ico({{16, Dib(16, 32, Green)}});
  std::vector<uint8_t> pastEnd = good;
  pastEnd[18] = 0xFF; // the image's offset beyond the data
  std::vector<uint8_t> eightBit = good;
  eightBit[6 + 16 + 14] = 8; // a palette image
  std::vector<uint8_t> cursor = good;
  cursor[2] = 2;
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      std::vector<uint8_t>(good.begin(), good.begin() + 30), // cut in the DIB header
      std::vector<uint8_t>(good.begin(), good.end() - 700),  // cut in the colour rows
      pastEnd,
      eightBit,
      cursor,
      Ico({}),
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    Image image;
    platform::SetLastError(0);
    EXPECT_FALSE(DecodeIcon(bad[i], {16, 16}, image)) << i;
    EXPECT_EQ(platform::GetLastError(), platform::ErrorBadFormat) << i;
  }
}

} // namespace
