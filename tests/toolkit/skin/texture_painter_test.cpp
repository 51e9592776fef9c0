#include "support/recording_canvas.h"
#include "toolkit/skin/texture_painter.h"

#include <gtest/gtest.h>

namespace {

using platform::ui::Rect;
using test_support::DrawCall;

// A texture of two 8 x 8 frames (normal, hover) with 2-pixel corners, drawn for 96 and 192 PPI.
std::vector<TZUTSkinImage> Images(TZUTSkinFill edges) {
  std::vector<TZUTSkinImage> images;
  for (int scale : {1, 2}) {
    TZUTSkinImage image;
    image.SetPixels(8 * scale, 16 * scale,
                    std::vector<uint32_t>(size_t(128 * scale * scale), 0xFF336699));
    image.DesignPpi = static_cast<uint16_t>(96 * scale);
    image.FrameCount = 2;
    image.StretchMargins = {2 * scale, 2 * scale, 2 * scale, 2 * scale};
    image.EdgeFill = edges;
    image.Opacity = 200;
    images.push_back(std::move(image));
  }
  return images;
}

std::vector<Rect> ImageDests(const test_support::RecordingCanvas& canvas) {
  std::vector<Rect> dests;
  for (const DrawCall& call : canvas.calls)
    if (call.kind == DrawCall::Kind::Image) {
      EXPECT_EQ(call.opacity, 200);
      dests.push_back(call.rect);
    }
  return dests;
}

TEST(TexturePainter, DrawsTheNineCellsScaledByThePpi) {
  TZUTResourceTexture texture(nullptr);
  texture.SetImages(Images(TZUTSkinFill::Stretch));
  test_support::RecordingCanvas canvas(144);
  ASSERT_TRUE(zut::skin::DrawSkinTexture(canvas, texture, ssHover, {10, 10, 50, 30}));
  std::vector<Rect> dests = ImageDests(canvas);
  ASSERT_EQ(dests.size(), 9u);
  // The 192-PPI image serves 144 PPI: its 4-pixel corners become 3.
  EXPECT_EQ(dests[0], (Rect{10, 10, 13, 13}));
  EXPECT_EQ(dests[4], (Rect{13, 13, 47, 27}));
  EXPECT_EQ(dests[8], (Rect{47, 27, 50, 30}));

  // Not scalable: drawn at the image's own PPI whatever the display's.
  texture.Scalable = false;
  canvas.calls.clear();
  zut::skin::DrawSkinTexture(canvas, texture, ssNormal, {0, 0, 40, 40});
  EXPECT_EQ(ImageDests(canvas)[0], (Rect{0, 0, 4, 4}));
}

TEST(TexturePainter, TiledEdgesRepeatInsideTheirClip) {
  TZUTResourceTexture texture(nullptr);
  texture.SetImages(Images(TZUTSkinFill::Tile));
  test_support::RecordingCanvas canvas(96);
  ASSERT_TRUE(zut::skin::DrawSkinTexture(canvas, texture, ssNormal, {0, 0, 20, 8}));
  int topEdgeTiles = 0;
  for (const DrawCall& call : canvas.calls)
    if (call.kind == DrawCall::Kind::Image && call.clip == Rect{2, 0, 18, 2}) {
      EXPECT_EQ(call.rect.Width(), 4); // the 4-pixel middle of the 8-pixel frame
      ++topEdgeTiles;
    }
  EXPECT_EQ(topEdgeTiles, 4); // 16 pixels of edge
}

TEST(TexturePainter, NothingToDrawIsSaid) {
  TZUTResourceTexture empty(nullptr);
  test_support::RecordingCanvas canvas(96);
  EXPECT_FALSE(zut::skin::DrawSkinTexture(canvas, empty, ssNormal, {0, 0, 10, 10}));
  EXPECT_TRUE(canvas.calls.empty());
  EXPECT_EQ(zut::skin::SkinTextureContentRect(empty, {1, 2, 3, 4}, 96), (Rect{1, 2, 3, 4}));
}

} // namespace
