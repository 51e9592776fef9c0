#include "platform/text.h"
#include "toolkit/text/markup.h"
#include "toolkit/text/markup_description.h"

#include <gtest/gtest.h>

namespace {

// The blocks one per line, as `setup-tool markup` prints them.
std::string Dump(std::u16string_view text, const TZUTMarkupImportOptions& options = {}) {
  std::u16string out;
  for (const TZUTMarkupBlock& block : zut::ImportMarkup(text, options))
    out += zut::DescribeMarkupBlock(block) + u"\n";
  return platform::Utf16ToUtf8(out);
}

TZUTMarkupImportOptions AllDetectors() {
  TZUTMarkupImportOptions options;
  options.DetectEmails = true;
  options.DetectTimeCodes = true;
  return options;
}

TEST(Markup, TagsAndDetectors) {
  struct Case {
    std::u16string text;
    std::string blocks;
  } cases[] = {
      // Names ignore case; values of style tags are ignored; names compare by length.
      {u"[b]x[/B]", "bold +\ntext \"x\"\nbold -\n"},
      {u"[I=1]x[/i][u][/U][s][/S]",
       "italic +\ntext \"x\"\nitalic -\nunderline +\nunderline -\nstrike +\nstrike -\n"},
      {u"[bb]", "text \"[\"\ntext \"bb\"\ntext \"]\"\n"},
      // Three nested colours, and a value that is no colour.
      {u"[color=red]a[COLOR=#008000]b[/color]c[/color][backcolor=zz]d[/backcolor]",
       "color + #FF0000\ntext \"a\"\ncolor + #008000\ntext \"b\"\ncolor -\ntext \"c\"\n"
       "color -\nbackcolor + none\ntext \"d\"\nbackcolor -\n"},
      // Sizes: points, a factor, letters; big and small.
      {u"[size=12][size=1.5][size=abc][/size][big][small][/small][/big]",
       "size + 12\nsize + x1.5\nsize + x1\nsize -\nbig +\nsmall +\nsmall -\nbig -\n"},
      // A URL tag with a target; a bare scheme word; "www." words (exact case, a later dot).
      {u"[url=https://a.example/x]see[/url] ftp://h/p www.a.org www.ab WWW.a.org",
       "link + https://a.example/x\ntext \"see\"\nlink -\nspace\nlink + ftp://h/p\n"
       "text \"ftp://h/p\"\nlink -\nspace\nlink + https://www.a.org\ntext \"www.a.org\"\n"
       "link -\nspace\ntext \"www.ab\"\nspace\ntext \"WWW.a.org\"\n"},
      // Nothing is detected inside a URL tag; an unmatched closing tag does not stop detection.
      {u"[url=x]me@a.org http://b[/url][/url] me@a.org",
       "link + x\ntext \"me@a.org\"\nspace\ntext \"http://b\"\nlink -\nlink -\nspace\n"
       "link + mailto:me@a.org\ntext \"me@a.org\"\nlink -\n"},
      {u"a@b..c x@-y.org", "text \"a@b..c\"\nspace\ntext \"x@-y.org\"\n"},
      // Unrecognised tags, "[" without "]", "]" alone: delimiters shown as text.
      {u"[foo]x[b", "text \"[\"\ntext \"foo\"\ntext \"]\"\ntext \"x\"\ntext \"[\"\ntext \"b\"\n"},
      {u"[/]]", "text \"[\"\ntext \"/\"\ntext \"]\"\ntext \"]\"\n"},
      // Line breaks: CR LF is one, LF CR two, each alone one; backslash-n.
      {u"a\r\nb\n\rc\rd\ne\\nf",
       "text \"a\"\nbreak\ntext \"b\"\nbreak\nbreak\ntext \"c\"\nbreak\ntext \"d\"\nbreak\n"
       "text \"e\"\nbreak\ntext \"f\"\n"},
      // White space and delimiters split words; each is its own block.
      {std::u16string(u"a \tb\0c", 6), "text \"a\"\nspace\nspace\ntext \"b\"\nspace\ntext \"c\"\n"},
      {u"(x)\u201Cy\u201D\u3001z\\w",
       "text \"(\"\ntext \"x\"\ntext \")\"\ntext \"\u201C\"\ntext \"y\"\ntext \"\u201D\"\n"
       "text \"\u3001\"\ntext \"z\"\ntext \"\\\"\ntext \"w\"\n"},
      // Time codes: after the start, a blank, "(" or "["; two-digit groups below 60.
      {u"1:30 (01:02:03.5) x 2:05.25 1:60 1:3 a1:30 5:00.",
       "link + time:90000\ntext \"1:30\"\nlink -\nspace\ntext \"(\"\nlink + time:3723500\n"
       "text \"01:02:03.5\"\nlink -\ntext \")\"\nspace\ntext \"x\"\nspace\n"
       "link + time:125250\ntext \"2:05.25\"\nlink -\nspace\ntext \"1:60\"\nspace\n"
       "text \"1:3\"\nspace\ntext \"a1:30\"\nspace\ntext \"5:00.\"\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Dump(c.text, AllDetectors()), c.blocks) << platform::Utf16ToUtf8(c.text);
}

TEST(Markup, OptionsTurnDetectorsOff) {
  // The importer's defaults: URLs and backslash-n on, e-mails and time codes off.
  EXPECT_EQ(Dump(u"me@a.org 1:30 http://x"),
            "text \"me@a.org\"\nspace\ntext \"1:30\"\nspace\nlink + http://x\n"
            "text \"http://x\"\nlink -\n");
  TZUTMarkupImportOptions off;
  off.DetectURLs = false;
  off.BackslashNewLine = false;
  off.ParseTags = false;
  EXPECT_EQ(Dump(u"[b]a\\nb http://x", off),
            "text \"[\"\ntext \"b\"\ntext \"]\"\ntext \"a\"\ntext \"\\\"\ntext \"nb\"\nspace\n"
            "text \"http://x\"\n");
}

TEST(Markup, BlocksCoverTheirStretchOfTheSource) {
  const std::u16string texts[] = {
      u"[b]Hi[/b] [color=#123]there[/color]\r\nsee www.a.org\\n[url=x]y[/url]",
      u"[[[b]]] [/b [size=2.5]\n\r",
  };
  for (const std::u16string& text : texts) {
    std::u16string covered;
    for (const TZUTMarkupBlock& block : zut::ImportMarkup(text, AllDetectors())) {
      EXPECT_EQ(block.Start, covered.size());
      covered += text.substr(block.Start, block.Length);
      if (block.Kind == TZUTMarkupBlockKind::Text) {
        EXPECT_EQ(block.Text, text.substr(block.Start, block.Length));
      }
    }
    EXPECT_EQ(covered, text);
  }
}

TEST(Markup, ColorValues) {
  struct Case {
    std::u16string value;
    std::optional<TZUTRgb> rgb;
  } cases[] = {
      {u"Red", 0xFF0000},         {u"clRed", 0xFF0000},   {u"NAVY", 0x000080},
      {u"btnface", 0xF0F0F0},     {u"#FF8000", 0xFF8000}, {u"F", 0x0F0000},
      {u"#abc", 0x0ABC00},        {u"12345", 0x012345},   {u"Orange", 0xAE0000},
      {u"None", std::nullopt},    {u"zz", std::nullopt},  {u"", std::nullopt},
      {u"1234567", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zut::ParseMarkupColor(c.value), c.rgb) << platform::Utf16ToUtf8(c.value);
}

TEST(Markup, SizeValues) {
  struct Case {
    std::u16string value;
    double size;
    bool inPoints;
  } cases[] = {
      {u"12", 12, true},
      {u"0.75", 0.75, false},
      {u"abc", 1, false},
      {u"", 1, false},
      {u"0", 1, false},
      {u"-3", 1, false},
      {u"1,5", 1, false},
      {u"inf", 1, false},
      {u"1e400", 1, false},
      {u"2.", 2, false},
      // Correctly rounded whatever the number of leading zeros and decimals; no sign, no
      // second point.
      {u".5", 0.5, false},
      {u"0.05", 0.05, false},
      {u"007.125", 7.125, false},
      {u"1.2.3", 1, false},
      {u"+1.5", 1, false},
      {u"-0.5", 1, false},
      {u"0.000", 1, false},
  };
  for (const auto& c : cases) {
    double size = 0;
    bool inPoints = false;
    zut::ParseMarkupSize(c.value, size, inPoints);
    EXPECT_EQ(size, c.size) << platform::Utf16ToUtf8(c.value);
    EXPECT_EQ(inPoints, c.inPoints) << platform::Utf16ToUtf8(c.value);
  }
}

TEST(Markup, UrlForm) {
  EXPECT_TRUE(zut::HasUrlForm(u"https://x"));
  EXPECT_TRUE(zut::HasUrlForm(u"file:\\\\server"));
  EXPECT_TRUE(zut::HasUrlForm(u"a:b://c"));
  EXPECT_FALSE(zut::HasUrlForm(u"mailto:a@b"));
  EXPECT_FALSE(zut::HasUrlForm(u"x:/\\y"));
  EXPECT_FALSE(zut::HasUrlForm(u"x:/"));
}

} // namespace
