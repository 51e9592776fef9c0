#include "platform/host/ui/pango_fonts.h"
#include "platform/text.h"
#include "platform/ui/canvas.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

TEST(PangoFonts, TheToolkitFaceHasAStandInAndOtherFacesFallBackToIt) {
  EXPECT_EQ(host::FamilyListFor(u"Segoe UI"), "Noto Sans");
  EXPECT_EQ(host::FamilyListFor(u"segoe ui"), "Noto Sans");
  EXPECT_EQ(host::FamilyListFor(u"Tahoma"), "Tahoma,Noto Sans");
}

TEST(PangoFonts, HeightSignRuleAndMetrics) {
  // Negative: the em size; positive: the cell. The same number as a cell is a smaller font.
  FontMetrics em = GetFontMetrics({u"Segoe UI", -20});
  FontMetrics cell = GetFontMetrics({u"Segoe UI", 20});
  EXPECT_GT(em.ascent + em.descent, 20);
  EXPECT_NEAR(cell.ascent + cell.descent, 20, 1);
  EXPECT_GE(em.lineHeight, em.ascent + em.descent);
  EXPECT_EQ(MeasureText({u"Segoe UI", -20}, u"").width, 0);
  EXPECT_EQ(MeasureText({u"Segoe UI", -20}, u"x").height, em.ascent + em.descent);
  // Bold is wider.
  EXPECT_GT(MeasureText({u"Segoe UI", -20, FontBold}, u"Install").width,
            MeasureText({u"Segoe UI", -20}, u"Install").width);
}

TEST(PangoFonts, CaretPositionsRiseToTheWidthAndRepeatForSurrogatePairs) {
  Font font{u"Segoe UI", -16};
  std::u16string text = u"Ab\U0001F600c";
  std::vector<int> positions = MeasureCaretPositions(font, text);
  ASSERT_EQ(positions.size(), text.size());
  EXPECT_GT(positions[0], 0);
  EXPECT_GT(positions[1], positions[0]);
  EXPECT_EQ(positions[3], positions[2]); // the pair's second unit
  EXPECT_GT(positions[4], positions[3]);
  EXPECT_EQ(positions.back(), MeasureText(font, text).width);
}

// Counts the pixels that are not the background.
int Ink(const Image& image, Color background) {
  int count = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      count += image.ColorAt(x, y) != background;
  return count;
}

TEST(PangoFonts, CyrillicAndGreekDrawInTheStandInWithoutMissingGlyphBoxes) {
  Font font{u"Segoe UI", -18};
  constexpr Color white = MakeColor(255, 255, 255);
  for (std::u16string text : {u"Установка", u"Εγκατάσταση", u"Install"}) {
    Size size = MeasureText(font, text);
    EXPECT_GT(size.width, 40) << platform::Utf16ToUtf8(text);
    Image image(size.width + 4, size.height + 4);
    {
      auto canvas = CreateImageCanvas(image, 96);
      canvas->FillRect({0, 0, image.Width(), image.Height()}, white);
      canvas->DrawText(text, font, {2, 2}, MakeColor(0, 0, 0));
    }
    EXPECT_GT(Ink(image, white), 50) << platform::Utf16ToUtf8(text);
  }
  // A face the machine lacks still gives the glyphs: the widths match the stand-in's.
  EXPECT_EQ(MeasureText({u"No Such Face", -18}, u"Установка").width,
            MeasureText(font, u"Установка").width);
}

TEST(PangoFonts, UnderlineDrawsBelowTheText) {
  Font plain{u"Segoe UI", -16};
  Font underlined{u"Segoe UI", -16, FontUnderline};
  constexpr Color white = MakeColor(255, 255, 255);
  auto draw = [&](const Font& f) {
    Image image(60, 30);
    auto canvas = CreateImageCanvas(image, 96);
    canvas->FillRect({0, 0, 60, 30}, white);
    canvas->DrawText(u"ooo", f, {0, 0}, MakeColor(0, 0, 0));
    canvas.reset();
    return Ink(image, white);
  };
  EXPECT_GT(draw(underlined), draw(plain));
}

} // namespace
