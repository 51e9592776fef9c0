#include "toolkit/skin/skin_image.h"

#include <gtest/gtest.h>

namespace {

TZUTSkinImage Sample(int ppi) {
  TZUTSkinImage image;
  // 2 x 4: two frames of 2 x 2; a half-transparent red pixel shows premultiplying.
  image.SetPixels(2, 4,
                  {0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF, 0xFF101010, 0xFF202020,
                   0xFF303030, 0xFF404040});
  image.DesignPpi = static_cast<uint16_t>(ppi);
  image.FrameCount = 2;
  image.FrameStates = {ssNormal, ssChecked};
  image.FrameAltStates = {ssFocused, ssChecked | ssFocused};
  image.CenterFill = TZUTSkinFill::None;
  image.FrameSpacing = 0;
  image.StretchMargins = {1, 2, 3, 4};
  image.ContentMargins = {5, 6, 7, 8};
  image.EdgeFill = TZUTSkinFill::Tile;
  image.OuterMargins = {-1, -2, -3, -4};
  image.MirrorInRightToLeft = true;
  image.DrawMode = TZUTSkinDrawMode::Centered;
  image.Opacity = 200;
  return image;
}

TEST(SkinImage, SetOfImagesRoundTripsAndStaysCompressedUntilDrawn) {
  std::string data = WriteSkinImageSet({Sample(96), Sample(192)});
  std::vector<TZUTSkinImage> images = ReadSkinImageSet(data);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[1].DesignPpi, 192);
  const TZUTSkinImage& a = images[0];
  EXPECT_FALSE(a.PixelsDecoded());
  EXPECT_EQ(a.Width(), 2);
  EXPECT_EQ(a.Height(), 4);
  EXPECT_EQ(a.FrameCount, 2u);
  EXPECT_EQ(a.FrameStates, (std::vector<uint32_t>{ssNormal, ssChecked}));
  EXPECT_EQ(a.FrameAltStates, (std::vector<uint32_t>{ssFocused, ssChecked | ssFocused}));
  EXPECT_EQ(a.CenterFill, TZUTSkinFill::None);
  EXPECT_EQ(a.StretchMargins, (TZUTMargins{1, 2, 3, 4}));
  EXPECT_EQ(a.ContentMargins, (TZUTMargins{5, 6, 7, 8}));
  EXPECT_EQ(a.OuterMargins, (TZUTMargins{-1, -2, -3, -4}));
  EXPECT_EQ(a.EdgeFill, TZUTSkinFill::Tile);
  EXPECT_TRUE(a.MirrorInRightToLeft);
  EXPECT_EQ(a.DrawMode, TZUTSkinDrawMode::Centered);
  EXPECT_EQ(a.Opacity, 200);
  const std::vector<uint32_t>& pixels = a.Pixels();
  EXPECT_TRUE(a.PixelsDecoded());
  ASSERT_EQ(pixels.size(), 8u);
  EXPECT_EQ(pixels[0], 0x80800000u); // premultiplied
  EXPECT_EQ(pixels[3], 0u);          // fully transparent keeps no colour
  EXPECT_EQ(pixels[7], 0xFF404040u);
  // Written again unread, the compressed pixels are copied as they are.
  EXPECT_EQ(WriteSkinImageSet(ReadSkinImageSet(data)), data);
}

TEST(SkinImage, FrameForStateFallsBackSensibly) {
  TZUTSkinImage image = Sample(96);
  EXPECT_EQ(image.FrameForState(ssChecked), 1u);
  EXPECT_EQ(image.FrameForState(ssFocused), 0u);           // stands in through the second array
  EXPECT_EQ(image.FrameForState(ssChecked | ssHover), 1u); // same check state, normal look
  EXPECT_EQ(image.FrameForState(ssIndeterminate), 0u);     // nothing fits: frame 0
}

std::string Le32(uint32_t v) {
  return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string Chunk(std::string_view id, const std::string& body) {
  return std::string(id) + Le32(static_cast<uint32_t>(body.size())) + body;
}
std::string Container(const std::vector<std::string>& chunks) {
  std::string out = "ZUTIMG32" + Le32(1) + Le32(static_cast<uint32_t>(chunks.size()));
  for (const auto& c : chunks)
    out += c;
  return out;
}

TEST(SkinImage, UnknownChunksAreSkippedAndTheSecondStateArrayIsOptional) {
  std::string bits = Chunk("bits", Le32(SkinPixelsOpaque) + Le32(1) + Le32(2) + Le32(0x00112233) +
                                       Le32(0x00445566));
  std::string ifam = Chunk("ifam", std::string(1, '\0') + Le32(2) + Le32(ssNormal) + Le32(ssHover));
  std::string data = Container({Chunk("zzzz", "anything"), bits, ifam}) + "tail";
  std::vector<TZUTSkinImage> images = ReadSkinImageSet(data);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].FrameAltStates, images[0].FrameStates);
  EXPECT_EQ(images[0].Pixels()[0], 0xFF112233u); // opaque flag: alpha ignored
}

TEST(SkinImage, PlainBitmapIsRead) {
  // 1 x 2, 32 bits, bottom-up: the first stored row is the lower one.
  std::string bmp = "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(40) + Le32(1) + Le32(2) +
                    std::string("\x01\x00\x20\x00", 4) + Le32(0) + std::string(20, '\0') +
                    std::string("\x03\x02\x01\xFF\x06\x05\x04\xFF", 8);
  std::vector<TZUTSkinImage> images = ReadSkinImageSet(bmp);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Pixels(), (std::vector<uint32_t>{0xFF040506, 0xFF010203}));
}

TEST(SkinImage, DamageIsAnError) {
  std::string goodBits = Chunk("bits", Le32(0) + Le32(1) + Le32(1) + Le32(0xFFFFFFFF));
  struct Case {
    const char* what;
    std::string data;
  } cases[] = {
      {"neither container nor bitmap", "hello"},
      {"wrong version", "ZUTIMG32" + Le32(2) + Le32(0)},
      {"chunk larger than the data", Container({"bits" + Le32(1000)})},
      {"pixels shorter than the size", Container({Chunk("bits", Le32(0) + Le32(4) + Le32(4))})},
      {"no pixels", Container({Chunk("XDPI", "\x60\x00")})},
      {"too large", Container({Chunk("bits", Le32(0) + Le32(100000) + Le32(100000))})},
      {"layout chunk too short", Container({goodBits, Chunk("layt", "\x00")})},
      {"unknown frame layout", Container({goodBits, Chunk("fram", "\x07" + Le32(1))})},
      {"more frames than pixels",
       Container({goodBits, Chunk("fram", std::string(1, '\0') + Le32(2))})},
      {"NEXT without an image", Container({goodBits}) + "NEXTjunk"},
      {"margins beyond any image",
       Container({goodBits, Chunk("layt", std::string(1, '\0') + Le32(0) + Le32(2000000000) +
                                              std::string(44, '\0') + Le32(0) + Le32(0) + Le32(0) +
                                              std::string(1, '\0'))})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(ReadSkinImageSet(c.data), EZUTSkinImageError);
  }
  // Compressed pixels that do not inflate to the image's size fail when first drawn.
  std::string bitz = Chunk("bitz", Le32(0) + Le32(2) + Le32(2) + Le32(3) + "abc");
  std::vector<TZUTSkinImage> images = ReadSkinImageSet(Container({bitz}));
  EXPECT_THROW(images[0].Pixels(), EZUTSkinImageError);
}

} // namespace
