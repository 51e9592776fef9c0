#include "ZUT/Base/strings.h"
#include "platform/host/rtf_reader.h"
#include "platform/text.h"

#include <gtest/gtest.h>

using platform::host::RtfDocument;

namespace {

// Paragraphs one per line; each run as its non-default format and its text:
// `Arial/20/b/i/u/#FF0000 "text"`, runs joined by " + ".
std::string Describe(const RtfDocument& document) {
  std::u16string out;
  for (const auto& paragraph : document.Paragraphs) {
    for (size_t i = 0; i < paragraph.Runs.size(); ++i) {
      const auto& run = paragraph.Runs[i];
      const auto& f = run.Format;
      std::u16string format = f.Font;
      auto add = [&](std::u16string_view part) {
        format += format.empty() ? u"" : u"/";
        format += part;
      };
      if (f.SizeHalfPoints != 24)
        add(zut::IntToStr(f.SizeHalfPoints));
      if (f.Bold)
        add(u"b");
      if (f.Italic)
        add(u"i");
      if (f.Underline)
        add(u"u");
      if (f.Color)
        add(u"#" + zut::IntToHex(*f.Color, 6));
      if (!f.Link.empty())
        add(u"->" + f.Link);
      out += (i > 0 ? u" + " : u"") + format + (format.empty() ? u"" : u" ") + u"\"" + run.Text +
             u"\"";
    }
    out += u"\n";
  }
  return platform::Utf16ToUtf8(out);
}

std::string Read(std::string_view rtf) {
  return Describe(platform::host::ReadRtf(rtf));
}

TEST(RtfReader, FormatsAndTables) {
  struct Case {
    std::string rtf;
    std::string paragraphs;
  } cases[] = {
      {R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\fmodern\fcharset0 Courier New;}})"
       R"({\colortbl;\red255\green0\blue0;\red0\green0\blue128;})"
       R"(\f0\fs20 Hello \b bold\b0  {\i it}\par\pard\cf1\ul red\ulnone  \f1\cf2\uldb x\par})",
       "Arial/20 \"Hello \" + Arial/20/b \"bold\" + Arial/20 \" \" + Arial/20/i \"it\"\n"
       "Arial/20/u/#FF0000 \"red\" + Arial/20/#FF0000 \" \" + Courier New/20/u/#000080 \"x\"\n"},
      // Font table entries without groups; \plain returns to the default font and format.
      {R"({\rtf1\deff1{\fonttbl\f0 Times;\f1 Verdana;}\b\fs30 a\plain b\cf0 c})",
       "Verdana/30/b \"a\" + Verdana \"bc\"\n"},
      // A table's cells and rows; \line keeps the paragraph.
      {R"({\rtf1 \trowd\cellx1000\cellx2000 A\cell B\cell\row x\line y\par\par z\par})",
       "\"A\tB\t\"\n\"x\vy\"\n\n\"z\"\n"},
      // Runs of equal format are one run.
      {R"({\rtf1 \b a\b0\b b\i0 c})", "b \"abc\"\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Read(c.rtf), c.paragraphs) << c.rtf;
}

TEST(RtfReader, EscapesAndCodePages) {
  struct Case {
    std::string rtf;
    std::u16string text;
  } cases[] = {
      {R"({\rtf1\ansi caf\'e9 \'80})", u"café €"},
      {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0})", u"Пр"},
      {R"({\rtf1{\fonttbl{\f0 A;}{\f1\fcharset204 B;}{\f2\fcharset128 C;}}\f1\'cf {\f2\'82\'a0\'82}\'e0})",
       u"П あ\uFFFDа"},
      // \uN with its fallback: one character by default, \ucN changes it; groups end it.
      {R"({\rtf1 \u8364?x\uc2\u1071\'cf\'d0y\u-3913??{\uc0\u1071}\u1071}z})", u"€xЯy\uF0B7ЯЯ"},
      {R"({\rtf1 \u55357?\u56832?})", u"\U0001F600"},
      {R"({\rtf1 a\~b\_c\{\}\\\emdash\lquote\rdblquote\tab\-d})",
       u"a\u00A0b\u2011c{}\\\u2014\u2018\u201D\td"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::host::ReadRtf(c.rtf).Text(), c.text) << c.rtf;
}

TEST(RtfReader, SkipsWhatIsNoTextOfTheDocument) {
  const std::string rtf =
      R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T}{\author A}}{\*\generator G;})"
      R"({\*\unknown {x} y}{\pict\pngblip 89504e47}{\header H}A{\pict\bin4 }}}}}B)"
      R"({\field{\*\fldinst HYPERLINK "https://k"}{\fldrslt link}}\par)"
      R"({\field{\*\fldinst {PAGE}}{\fldrslt 3}}{\field{\fldinst HYPERLINK \\l "a" x}{\fldrslt y}}})";
  EXPECT_EQ(Read(rtf), "\"AB\" + ->https://k \"link\"\n\"3\" + ->x \"y\"\n");
}

TEST(RtfReader, BadInputEndsTheDocument) {
  struct Case {
    std::string rtf;
    std::string paragraphs;
  } cases[] = {
      {R"({\rtf1 \b bold {\i ital)", "b \"bold \" + b/i \"ital\"\n"},
      {R"({\rtf1 x\'e)", "\"x\"\n"},
      {R"({\rtf1 x\)", "\"x\"\n"},
      {R"({\rtf1 {\fonttbl{\f0 Ari)", ""},
      {R"({\rtf1 x\bin999999999 y})", "\"x\"\n"},
      {R"({\rtf1 a}b)", "\"a\"\n"},
      {R"({\rtf1 a}}}{b)", "\"a\"\n"},
      {R"({\rtf1 \fs999999999999999999 \cf99\f-5 \u99999999999 x})", "3276 \"\uFFFF\"\n"},
      {"{\\rtf1 " + std::string(100000, '{') + "x", "\"x\"\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Read(c.rtf), c.paragraphs) << c.rtf.substr(0, 60);
}

TEST(RtfReader, PlainTextStaysAsItIs) {
  // Not RTF at all: the bytes in the code page, line ends as paragraphs.
  EXPECT_EQ(Read("plain \\par \xe9\r\n\\n{x}\n"), "\"plain \\par é\"\n\"\\n{x}\"\n");
  EXPECT_EQ(platform::host::ReadRtf("\xcf", 1251).Text(), u"П");
  const RtfDocument text = platform::host::PlainTextDocument(u"a\\nb\r\n\rc\n");
  EXPECT_EQ(Describe(text), "\"a\\nb\"\n\n\"c\"\n");
  EXPECT_EQ(platform::host::PlainTextDocument(u"").Text(), u"");
  EXPECT_TRUE(platform::host::ReadRtf("").Paragraphs.size() <= 1);
}

} // namespace
