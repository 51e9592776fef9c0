#include "toolkit/skin/texture_geometry.h"

#include <gtest/gtest.h>

namespace {

using namespace zut::skin;

TZUTSkinImage Strip(int w, int h, uint32_t frames, int spacing = 0) {
  TZUTSkinImage image;
  image.SetPixels(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), 0xFF000000));
  image.FrameCount = frames;
  image.FrameSpacing = spacing;
  return image;
}

TEST(TextureGeometry, FramesOfAStrip) {
  TZUTSkinImage vertical = Strip(24, 120, 5);
  EXPECT_EQ(FrameRect(vertical, 0), (Rect{0, 0, 24, 24}));
  EXPECT_EQ(FrameRect(vertical, 4), (Rect{0, 96, 24, 120}));
  EXPECT_EQ(FrameRect(vertical, 5), Rect{}); // past the last frame
  TZUTSkinImage horizontal = Strip(34, 10, 3, 2);
  horizontal.FrameLayout = TZUTSkinFrameLayout::Horizontal;
  EXPECT_EQ(FrameRect(horizontal, 1), (Rect{12, 0, 22, 10}));
  EXPECT_EQ(FrameRect(Strip(4, 4, 10), 0), Rect{}); // more frames than pixels
}

TEST(TextureGeometry, NineSliceScalesCornersAndStretchesTheRest) {
  TZUTSkinImage image = Strip(24, 24, 1);
  image.StretchMargins = {4, 4, 4, 4};
  const Rect source{0, 0, 24, 24};
  // At 144 PPI the corners are 6 pixels; the edges and centre take the rest.
  std::vector<TZUTNineSliceCell> cells = NineSliceCells(image, source, {10, 10, 110, 40}, 144);
  ASSERT_EQ(cells.size(), 9u);
  EXPECT_EQ(cells[0].Source, (Rect{0, 0, 4, 4}));
  EXPECT_EQ(cells[0].Dest, (Rect{10, 10, 16, 16}));
  EXPECT_EQ(cells[4].Source, (Rect{4, 4, 20, 20}));
  EXPECT_EQ(cells[4].Dest, (Rect{16, 16, 104, 34}));
  EXPECT_EQ(cells[8].Dest, (Rect{104, 34, 110, 40}));

  // Narrower than both corners: they shrink and meet, the middle column goes.
  cells = NineSliceCells(image, source, {0, 0, 5, 24}, 96);
  for (const auto& cell : cells)
    EXPECT_LE(cell.Dest.right, 5);
  EXPECT_EQ(cells.size(), 6u);

  // A hollow frame leaves out its centre; tiled edges say so.
  image.CenterFill = TZUTSkinFill::None;
  image.EdgeFill = TZUTSkinFill::Tile;
  cells = NineSliceCells(image, source, {0, 0, 48, 48}, 96);
  ASSERT_EQ(cells.size(), 8u);
  EXPECT_TRUE(cells[1].Tiled);
  EXPECT_FALSE(cells[0].Tiled);
}

TEST(TextureGeometry, OtherModesAndChoices) {
  TZUTSkinImage glyph = Strip(16, 16, 1);
  glyph.DrawMode = TZUTSkinDrawMode::Centered;
  auto cells = NineSliceCells(glyph, {0, 0, 16, 16}, {0, 0, 40, 30}, 120);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].Dest, (Rect{10, 5, 30, 25})); // 16 at 120 PPI is 20

  TZUTSkinImage content = Strip(24, 24, 1);
  content.ContentMargins = {8, 4, 8, 4};
  EXPECT_EQ(ContentRect(content, {0, 0, 100, 30}, 192), (Rect{16, 8, 84, 22}));

  std::vector<TZUTSkinImage> set;
  set.push_back(Strip(1, 1, 1));
  set.push_back(Strip(2, 2, 1));
  set[1].DesignPpi = 192;
  EXPECT_EQ(ChooseImage(set, 96), 0);
  EXPECT_EQ(ChooseImage(set, 120), 1);
  EXPECT_EQ(ChooseImage(set, 288), 1);
  EXPECT_EQ(ChooseImage({}, 96), -1);
}

} // namespace
