#include "platform/errors.h"
#include "platform/ui/image.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

TEST(PngCodec, RoundTripKeepsColoursAndAlpha) {
  std::vector<uint32_t> pixels = {MakeColor(255, 0, 0),        MakeColor(0, 255, 0, 128),
                                  MakeColor(0, 0, 255, 0),     MakeColor(10, 20, 30, 255),
                                  MakeColor(200, 100, 50, 64), MakeColor(1, 2, 3)};
  Image image = Image::FromStraightArgb(3, 2, pixels);
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(image, png));
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");

  Image decoded;
  ASSERT_TRUE(DecodePng(png, decoded));
  ASSERT_EQ(decoded.Dimensions(), (Size{3, 2}));
  // What was stored premultiplied comes back as stored.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(decoded.PixelAt(x, y), image.PixelAt(x, y)) << x << "," << y;
}

TEST(PngCodec, DamagedOrForeignDataIsABadFormat) {
  Image image(1, 1);
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(image, png));
  std::vector<std::vector<uint8_t>> bad = {
      {},
      {'G', 'I', 'F', '8', '9', 'a'},
      std::vector<uint8_t>(png.begin(), png.begin() + 20), // cut in the header chunk
  };
  // A header that claims a picture of 60000 x 60000 pixels.
  std::vector<uint8_t> huge = png;
  huge[16] = huge[20] = 0;
  huge[17] = huge[21] = 0;
  huge[18] = huge[22] = 0xEA;
  huge[19] = huge[23] = 0x60;
  bad.push_back(huge);
  for (const auto& data : bad) {
    Image out(2, 2);
    platform::SetLastError(0);
    EXPECT_FALSE(DecodePng(data, out));
    EXPECT_EQ(platform::GetLastError(), platform::ErrorBadFormat);
    EXPECT_EQ(out.Dimensions(), (Size{2, 2})); // untouched
  }
  EXPECT_FALSE(EncodePng(Image(), png));
}

} // namespace
