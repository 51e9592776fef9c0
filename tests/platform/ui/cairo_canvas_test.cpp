#include "platform/ui/canvas.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

constexpr Color White = MakeColor(255, 255, 255);
constexpr Color Red = MakeColor(255, 0, 0);
constexpr Color Blue = MakeColor(0, 0, 255);

Image Paper(int w = 20, int h = 20) {
  Image image(w, h);
  CreateImageCanvas(image, 96)->FillRect({0, 0, w, h}, White);
  return image;
}

template <typename Paint> Image Painted(Paint paint, int w = 20, int h = 20) {
  Image image = Paper(w, h);
  {
    auto canvas = CreateImageCanvas(image, 96);
    paint(*canvas);
  }
  return image;
}

// The pixels of a row as '#' (the colour) and '.' (anything else).
std::string Row(const Image& image, int y, Color color, int from = 0, int to = -1) {
  std::string row;
  for (int x = from; x < (to < 0 ? image.Width() : to); ++x)
    row += image.ColorAt(x, y) == color ? '#' : '.';
  return row;
}

TEST(CairoCanvas, FillFrameAndLinesSetExactlyTheirPixels) {
  Image fill = Painted([](Canvas& c) { c.FillRect({2, 3, 5, 4}, Red); });
  EXPECT_EQ(Row(fill, 3, Red, 0, 7), "..###..");
  EXPECT_EQ(Row(fill, 4, Red, 0, 7), ".......");

  Image frame = Painted([](Canvas& c) { c.FrameRect({1, 1, 9, 9}, Red, 2); });
  EXPECT_EQ(Row(frame, 1, Red, 0, 10), ".########.");
  EXPECT_EQ(Row(frame, 2, Red, 0, 10), ".########.");
  EXPECT_EQ(Row(frame, 3, Red, 0, 10), ".##....##.");

  // The end point is not drawn, whichever way the line goes.
  Image lines = Painted([](Canvas& c) {
    c.DrawLine({2, 5}, {6, 5}, Red);
    c.DrawLine({6, 7}, {2, 7}, Red);
    c.DrawLine({10, 2}, {10, 5}, Red, 1);
  });
  EXPECT_EQ(Row(lines, 5, Red, 0, 8), "..####..");
  EXPECT_EQ(Row(lines, 7, Red, 0, 8), "...####.");
  EXPECT_EQ(lines.ColorAt(10, 4), Red);
  EXPECT_EQ(lines.ColorAt(10, 5), White);

  Image focus = Painted([](Canvas& c) { c.DrawFocusRect({0, 0, 6, 4}, Red); });
  EXPECT_EQ(Row(focus, 0, Red, 0, 6), "#.#.#.");
  EXPECT_EQ(Row(focus, 1, Red, 0, 6), ".....#");
}

TEST(CairoCanvas, TranslucentColoursBlendAndTheNullColourDrawsNothing) {
  Image image = Painted([](Canvas& c) {
    c.FillRect({0, 0, 4, 4}, WithAlpha(Blue, 128));
    c.FillRect({4, 0, 8, 4}, ColorNone);
  });
  Color blended = image.ColorAt(1, 1);
  EXPECT_NEAR(RedOf(blended), 127, 2);
  EXPECT_EQ(BlueOf(blended), 255);
  EXPECT_EQ(image.ColorAt(5, 1), White);
}

TEST(CairoCanvas, ClipTranslateAndRestore) {
  Image image = Painted([](Canvas& c) {
    {
      CanvasStateSaver saver(c);
      c.Translate(5, 5);
      c.IntersectClip({0, 0, 3, 3});
      c.FillRect({-5, -5, 20, 20}, Red); // only the clip, at (5,5)..(8,8)
    }
    c.FillRect({0, 10, 2, 11}, Blue); // origin and clip are back
  });
  EXPECT_EQ(Row(image, 6, Red, 0, 10), ".....###..");
  EXPECT_EQ(image.ColorAt(4, 4), White);
  EXPECT_EQ(image.ColorAt(8, 8), White);
  EXPECT_EQ(Row(image, 10, Blue, 0, 3), "##.");
}

TEST(CairoCanvas, ImagesKeepAlphaAndScaleFromTheirSourcePart) {
  // Left half opaque red, right half a half-transparent blue.
  std::vector<uint32_t> pixels(4 * 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      pixels[size_t(y * 4 + x)] = x < 2 ? Red : WithAlpha(Blue, 128);
  Image picture = Image::FromStraightArgb(4, 2, pixels);

  Image image = Painted([&](Canvas& c) {
    c.DrawImage(picture, {0, 0, 4, 2}, {0, 0, 4, 2});
    c.DrawImage(picture, {0, 0, 2, 2}, {0, 4, 8, 12}); // the red part only, 4x larger
    c.DrawImage(picture, {0, 0, 2, 2}, {10, 0, 12, 2}, 0);
  });
  EXPECT_EQ(image.ColorAt(0, 0), Red);
  Color half = image.ColorAt(3, 1);
  EXPECT_NEAR(RedOf(half), 127, 2);
  EXPECT_EQ(BlueOf(half), 255);
  // Scaling smooths, but never pulls in the blue beside the source part.
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(image.ColorAt(x, 8), Red) << x;
  EXPECT_EQ(image.ColorAt(8, 8), White);
  EXPECT_EQ(image.ColorAt(10, 0), White); // opacity 0
}

} // namespace
