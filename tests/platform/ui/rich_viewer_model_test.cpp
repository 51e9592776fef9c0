#include "platform/host/ui/rich_viewer_model.h"
#include "support/recording_canvas.h"

#include <gtest/gtest.h>

using namespace platform::ui;
using namespace platform::ui::host;
using test_support::DrawCall;
using test_support::RecordingCanvas;

namespace {

TEST(RichViewerModel, PlainTextIsShownVerbatimOneParagraphPerLine) {
  RichViewerModel model;
  model.SetDocument(PlainTextDocument(u"First line\r\nsecond {\\rtf1} line\n\nlast"));
  EXPECT_EQ(model.Text(), u"First line\r\nsecond {\\rtf1} line\r\n\r\nlast");
  RecordingCanvas canvas; // 7 pixels a character, 15 a line
  model.SetBase({u"Segoe UI", -12}, MakeColor(0, 0, 0), 96);
  model.Layout(canvas, 1000);
  EXPECT_EQ(model.ContentHeight(), 4 * 15);
  model.Paint(canvas, {1000, 100}, MakeColor(255, 255, 255));
  EXPECT_EQ(canvas.Texts(),
            (std::vector<std::u16string>{u"First line", u"second {\\rtf1} line", u"last"}));
}

TEST(RichViewerModel, WrapsAfterSpacesAndKeepsLongWordsWhole) {
  RichViewerModel model;
  model.SetDocument(PlainTextDocument(u"aaa bbb ccc dddddddddddd"));
  RecordingCanvas canvas;
  model.Layout(canvas, 7 * 8); // room for 8 characters
  std::vector<std::u16string> lines;
  std::vector<int> tops;
  for (const auto& f : model.Fragments()) {
    lines.push_back(f.text);
    tops.push_back(f.box.top);
  }
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"aaa bbb ", u"ccc ", u"dddddddddddd"}));
  EXPECT_EQ(tops, (std::vector<int>{0, 15, 30}));
}

TEST(RichViewerModel, ZoomScalesEveryFontSizeByNumeratorOver64) {
  RichDocument document;
  document.paragraphs.push_back({{{u"body"}, {u"title", FontBold, 24}}});
  RichViewerModel model;
  model.SetDocument(document);
  model.SetBase({u"Segoe UI", -12}, MakeColor(0, 0, 0), 96);
  struct Case {
    int zoom;
    int body, title; // font heights
  };
  // 12 pt = 16 px at 96 PPI; 125 % is 80/64; MulDiv rounds halves away from zero.
  for (Case c : {Case{64, -12, -16}, Case{80, -15, -20}, Case{96, -18, -24}, Case{70, -13, -18}}) {
    ASSERT_TRUE(model.SetZoom(c.zoom));
    RecordingCanvas canvas;
    model.Layout(canvas, 1000);
    ASSERT_EQ(model.Fragments().size(), 2u);
    EXPECT_EQ(model.Fragments()[0].font.height, c.body) << c.zoom;
    EXPECT_EQ(model.Fragments()[1].font.height, c.title) << c.zoom;
    EXPECT_TRUE(model.Fragments()[1].font.style & FontBold);
  }
  // At 144 PPI the viewer still gets its font at 96 PPI, and a zoom of 150 %: sizes come out
  // once scaled, not twice.
  model.SetBase({u"Segoe UI", -12}, MakeColor(0, 0, 0), 144);
  ASSERT_TRUE(model.SetZoom(96));
  RecordingCanvas canvas;
  model.Layout(canvas, 1000);
  EXPECT_EQ(model.Fragments()[0].font.height, -18);
  EXPECT_EQ(model.Fragments()[1].font.height, -24);
  for (int bad : {-64, 0, 1, 4096})
    EXPECT_FALSE(model.SetZoom(bad)) << bad;
  EXPECT_EQ(model.Zoom(), 96); // a refused zoom keeps the one in force
}

TEST(RichViewerModel, ScrollStaysInTheContentAndLinksAreFoundWhereDrawn) {
  RichDocument document;
  for (int i = 0; i < 10; ++i)
    document.paragraphs.push_back({{{u"line"}}});
  document.paragraphs.push_back({{{u"see "}, {u"site", 0, 0, {}, ColorNone, u"https://x.test"}}});
  RichViewerModel model;
  model.SetDocument(document);
  RecordingCanvas canvas;
  model.Layout(canvas, 500);
  EXPECT_EQ(model.ContentHeight(), 11 * 15);
  model.ScrollBy(-50, 60);
  EXPECT_EQ(model.ScrollY(), 0);
  model.ScrollBy(1000, 60);
  EXPECT_EQ(model.ScrollY(), 11 * 15 - 60);
  // The link is on the last line, after "see " (4 characters of 7 pixels).
  int y = 10 * 15 - model.ScrollY() + 5;
  ASSERT_NE(model.LinkAt({4 * 7 + 3, y}), nullptr);
  EXPECT_EQ(*model.LinkAt({4 * 7 + 3, y}), u"https://x.test");
  EXPECT_EQ(model.LinkAt({3, y}), nullptr);
  EXPECT_TRUE(model.Fragments().back().font.style & FontUnderline);
  // Only what the view shows is drawn.
  model.Paint(canvas, {500, 60}, MakeColor(255, 255, 255));
  EXPECT_EQ(canvas.Texts().size(), 5u); // lines 7..10 and the link's line
}

} // namespace
