#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/format.h"
#include "ZUT/Base/string_list.h"
#include "ZUT/Base/strings.h"

#include <gtest/gtest.h>

using namespace zut;

TEST(Strings, TrimRemovesEverythingBelow33) {
  EXPECT_EQ(Trim(u"\x01\t a b \r\n\x1F"), u"a b");
  EXPECT_EQ(Trim(u"   "), u"");
  EXPECT_EQ(TrimLeft(u" x "), u"x ");
  EXPECT_EQ(TrimRight(u" x "), u" x");
}

TEST(Strings, ThreeKindsOfCaseInsensitiveComparison) {
  EXPECT_TRUE(SameTextLocale(u"ПРИВЕТ", u"привет"));
  EXPECT_FALSE(SameTextLocale(u"AUTO", u"AUTOX"));
  EXPECT_TRUE(SameTextAscii(u"Install", u"INSTALL"));
  EXPECT_FALSE(SameTextAscii(u"Ä", u"ä"));
  EXPECT_LT(CompareTextLocale(u"apple", u"Banana"), 0);
  EXPECT_EQ(HashTextLocale(u"Key"), HashTextLocale(u"KEY"));
  EXPECT_NE(HashTextLocale(u""), 0u);
}

TEST(Strings, NaturalOrderComparesDigitRunsByValue) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int sign;
  } cases[] = {
      {u"file2", u"file10", -1}, {u"File10", u"file9", 1}, {u"a", u"A", -1},  {u"x01", u"x1", 1},
      {u"abc", u"abd", -1},      {u"a1b2", u"a1b2", 0},    {u"10", u"9z", 1},
  };
  for (const auto& c : cases) {
    int r = CompareNatural(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
    int back = CompareNatural(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }
}

TEST(Strings, IntegerParsingFollowsDelphi) {
  struct Case {
    const char16_t* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {u"42", true, 42},
      {u"  -7", true, -7},
      {u"$FF", true, 255},
      {u"0x10", true, 16},
      {u"+3", true, 3},
      {u"", false, 0},
      {u"12 ", false, 0},
      {u"true", false, 0},
      {u"2147483647", true, 2147483647},
      {u"2147483648", false, 0},
      {u"-2147483648", true, INT32_MIN},
  };
  for (const auto& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << std::string(c.text, c.text + 3);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(Format, Specifiers) {
  EXPECT_EQ(Format(u"System Error.  Code: %d.\r\n%s%s", {5, u"Access is denied.", u""}),
            u"System Error.  Code: 5.\r\nAccess is denied.");
  EXPECT_EQ(Format(u"%5d|%-5d|%.3d", {42, 42, 7}), u"   42|42   |007");
  EXPECT_EQ(Format(u"%x %8.8x %u", {255, 48879, -1}), u"FF 0000BEEF 4294967295");
  EXPECT_EQ(Format(u"%.2s|%6s|%%", {u"abc", u"ab"}), u"ab|    ab|%");
  EXPECT_EQ(Format(u"%1:s %0:s", {u"world", u"hello"}), u"hello world");
  EXPECT_EQ(Format(u"%*d", {4, 1}), u"   1");
  EXPECT_EQ(Format(u"%.2f", {5.03}), u"5.03");
}

TEST(Format, BadFormatRaises) {
  for (const char16_t* bad : {u"%d", u"%s", u"%q", u"50%"}) {
    try {
      Format(bad, {bad[1] == u's' ? FormatArg(1) : FormatArg(u"x")});
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(),
                u"Format '" + std::u16string(bad) + u"' invalid or incompatible with argument");
    }
  }
  EXPECT_THROW(Format(u"%d %d", {1}), EConvertError);
}

TEST(StringList, NameValueLinesAndDuplicates) {
  TZUTStringList list;
  list.Add(u"a=1");
  list.Add(u"B=2");
  list.Add(u"A=3");
  list.Add(u"plain");
  EXPECT_EQ(list.Values(u"a"), u"3"); // the last line with the name wins
  EXPECT_EQ(list.IndexOf(u"b=2"), 1);
  EXPECT_EQ(list.Names(3), u"");
  EXPECT_EQ(list.ValueFromIndex(3), u"plain");
  list.SetValue(u"b", u"9");
  EXPECT_EQ(list[1], u"b=9");
  list.Add(u"PLAIN");
  list.RemoveDuplicates(); // keeps the first of equal lines
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list[3], u"plain");
  list.CaseSensitive = true;
  EXPECT_EQ(list.Values(u"a"), u"1");
}

TEST(StringList, SortsInLocaleOrderAndSplitsText) {
  TZUTStringList list;
  list.SetText(u"b\r\nB\na\rA\r\n\r\nlast");
  EXPECT_EQ(list.Count(), 6);
  list.Sort();
  EXPECT_EQ(list.Join(u","), u",a,A,b,B,last");
  EXPECT_EQ(list.Text().substr(0, 5), u"\r\na\r\n");
}
