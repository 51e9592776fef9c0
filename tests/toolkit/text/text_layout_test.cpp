#include "ZUT/Base/strings.h"
#include "platform/text.h"
#include "support/recording_canvas.h"
#include "toolkit/text/text_layout.h"

#include <gtest/gtest.h>

using platform::ui::Font;
using platform::ui::FontMetrics;
using platform::ui::Size;

namespace {

// Sizes follow the font height: a character is half the height wide, the ascent is the height
// and the descent a quarter of it. So baselines and wrapping are checked without real fonts.
class FakeMeasurer : public platform::ui::TextMeasurer {
public:
  static int Em(const Font& font) { return std::abs(font.height); }
  Size MeasureText(const Font& font, std::u16string_view text) override {
    return {int(text.size()) * Em(font) / 2, Em(font) + Em(font) / 4};
  }
  FontMetrics GetFontMetrics(const Font& font) override {
    return {Em(font), Em(font) / 4, Em(font) + Em(font) / 4};
  }
  std::vector<int> MeasureCaretPositions(const Font& font, std::u16string_view text) override {
    std::vector<int> out;
    for (size_t i = 1; i <= text.size(); ++i)
      out.push_back(int(i) * Em(font) / 2);
    return out;
  }
};

TZUTTextLayoutStyle Style(int ppi = 96) {
  TZUTTextLayoutStyle style;
  style.Font.height = -12;
  style.TextColor = platform::ui::MakeColor(1, 1, 1);
  style.LinkColor = platform::ui::MakeColor(0, 0, 0xEE);
  style.Ppi = ppi;
  return style;
}

TZUTTextLayout Layout(std::u16string_view markup, int width = 0,
                      const TZUTTextLayoutStyle& style = Style()) {
  TZUTTextLayout layout;
  layout.SetBlocks(zut::ImportMarkup(markup));
  FakeMeasurer measurer;
  layout.Layout(style, width, measurer);
  return layout;
}

// Each text item: its text, the font height, the style letters (b i u s), the colour's blue
// byte in hex, and "/fill" with the fill's red byte when filled.
std::string Formats(const TZUTTextLayout& layout) {
  std::u16string out;
  for (const auto& row : layout.Rows())
    for (const auto& item : row.Items) {
      if (item.IsSpace)
        continue;
      out += item.Text + u":" + zut::IntToStr(item.Font.height);
      const char16_t* letters = u"bius";
      for (int i = 0; i < 4; ++i)
        if (item.Font.style & (1 << i))
          out += letters[i];
      out += u":" + zut::IntToHex(item.Color & 0xFFFFFF, 6);
      if (item.Fill)
        out += u"/" + zut::IntToHex(*item.Fill & 0xFFFFFF, 6);
      out += u" ";
    }
  return platform::Utf16ToUtf8(out);
}

std::vector<std::string> RowTexts(const TZUTTextLayout& layout) {
  std::vector<std::string> rows;
  for (const auto& row : layout.Rows()) {
    std::u16string text;
    for (const auto& item : row.Items)
      text += item.Text;
    rows.push_back(platform::Utf16ToUtf8(text));
  }
  return rows;
}

TEST(TextLayout, FormattingFollowsCountersAndTaggedStacks) {
  struct Case {
    std::u16string markup;
    std::string formats;
    int ppi = 96;
  } cases[] = {
      // Counters: a second open bold keeps bold after the first close; never below zero.
      {u"[b]a[B]b[/b]c[/B]d[/b][/b][b]e", "a:-12b:010101 b:-12b:010101 c:-12b:010101 "
                                          "d:-12:010101 e:-12b:010101 "},
      // Three nested colours; a value that is no colour leaves the one in force.
      {u"[color=red]a[color=green]b[/color]c[/color]d[color=red][color=zz]e[/color]f",
       "a:-12:FF0000 b:-12:008000 c:-12:FF0000 d:-12:010101 e:-12:FF0000 f:-12:FF0000 "},
      // A link pushes its colour and underlines; closing it removes its own entry, not the top.
      {u"[color=red]a[url=x]b[color=blue]c[/url]d[/color]e[/color]f",
       "a:-12:FF0000 b:-12u:0000EE c:-12u:0000FF d:-12:0000FF e:-12:FF0000 f:-12:010101 "},
      // Points at the PPI, factors of the size in force, letters as factor 1.
      {u"[size=18]a[/size][size=1.5]b[big][big]c[/big][/big][/size][size=x]d",
       "a:-24:010101 b:-18:010101 c:-22:010101 d:-12:010101 "},
      {u"[size=18]a[big][size=10]b[/big]c", "a:-36:010101 b:-20:010101 c:-20:010101 ", 144},
      {u"[small]a[size=0.0001]b[size=99999]c", "a:-11:010101 b:-1:010101 c:-1000:010101 "},
      {u"[backcolor=#FF0000]a [i]b[/backcolor]c[s]d",
       "a:-12:010101/FF0000 b:-12i:010101/FF0000 c:-12i:010101 d:-12is:010101 "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Formats(Layout(c.markup, 0, Style(c.ppi))), c.formats)
        << platform::Utf16ToUtf8(c.markup);
}

TEST(TextLayout, RowsWrapAtSpacesAndBreakAtLineBreaks) {
  struct Case {
    std::u16string markup;
    int width; // characters are 6 pixels wide; 0: no wrapping
    std::vector<std::string> rows;
  } cases[] = {
      {u"aaa bbb ccc", 30, {"aaa", "bbb", "ccc"}},
      {u"aaa bbb ccc", 42, {"aaa bbb", "ccc"}},
      {u"aaa bbb ccc", 0, {"aaa bbb ccc"}},
      {u"a\nb\r\n\r\nc\\nd", 0, {"a", "b", "", "c", "d"}},
      {u"abcdefghijk x", 30, {"abcde", "fghij", "k x"}},
      {u"xx [b]ab[/b]cd", 30, {"xx", "abcd"}},
      {u"a  ", 0, {"a  "}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RowTexts(Layout(c.markup, c.width)), c.rows) << platform::Utf16ToUtf8(c.markup);
}

TEST(TextLayout, RowsShareABaselineAndStackUp) {
  // Base ascent 12, descent 3; 24 points are 32 pixels: ascent 32, descent 8.
  TZUTTextLayout layout = Layout(u"a[size=24]B[/size]\n\nc");
  const auto& rows = layout.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Baseline, 32);
  EXPECT_EQ(rows[0].Items[0].Bounds, (platform::ui::Rect{0, 20, 6, 35}));
  EXPECT_EQ(rows[0].Items[1].Bounds, (platform::ui::Rect{6, 0, 22, 40}));
  EXPECT_EQ(rows[1].Bounds, (platform::ui::Rect{0, 40, 0, 55}));
  EXPECT_EQ(rows[2].Baseline, 67);
  EXPECT_EQ(layout.Extent(), (Size{22, 70}));
}

TEST(TextLayout, LinksAreFoundUnderThePoint) {
  TZUTTextLayout layout = Layout(u"go [url=https://k]here now[/url] www.a.org");
  ASSERT_EQ(layout.Links(), (std::vector<std::u16string>{u"https://k", u"https://www.a.org"}));
  // "go " is 18 pixels, "here now" 48 and a space; rows are 15 high.
  EXPECT_EQ(layout.LinkAt({5, 5}), -1);
  EXPECT_EQ(layout.LinkAt({18, 0}), 0);
  EXPECT_EQ(layout.LinkAt({45, 14}), 0); // the space inside the link
  EXPECT_EQ(layout.LinkAt({66, 5}), -1);
  EXPECT_EQ(layout.LinkAt({72, 5}), 1);
  EXPECT_EQ(layout.LinkAt({20, 15}), -1);
}

TEST(TextLayout, PaintsFillsBeforeTextAtTheOrigin) {
  TZUTTextLayout layout = Layout(u"[backcolor=#00FF00]a b[/backcolor] [color=red]c");
  test_support::RecordingCanvas canvas;
  layout.Paint(canvas, {10, 20});
  using Kind = test_support::DrawCall::Kind;
  std::vector<std::pair<Kind, platform::ui::Rect>> calls;
  for (const auto& call : canvas.calls)
    calls.emplace_back(call.kind, call.rect);
  // The recording canvas measures drawn text its own way (7 pixels a character, 15 high).
  const std::vector<std::pair<Kind, platform::ui::Rect>> expected = {
      {Kind::FillRect, {10, 20, 16, 35}}, {Kind::FillRect, {16, 20, 22, 35}},
      {Kind::FillRect, {22, 20, 28, 35}}, {Kind::Text, {10, 20, 17, 35}},
      {Kind::Text, {22, 20, 29, 35}},     {Kind::Text, {34, 20, 41, 35}},
  };
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(canvas.Texts(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_EQ(canvas.calls.back().color, platform::ui::MakeColor(255, 0, 0));
}

} // namespace
