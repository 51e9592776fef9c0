#include "platform/text.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Utf, RoundTripsAllPlanes) {
  std::u16string text = u"Aä€\U0001F600я";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(text), "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\xD1\x8F");
}

TEST(Utf, InvalidInputIsReplacedOrRefused) {
  struct Case {
    const char* bytes;
    const char16_t* lossy;
  } cases[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},               // byte that never starts a sequence
      {"\xC3", u"\uFFFD"},         // truncated
      {"\xC0\xAF", u"\uFFFD"},     // overlong
      {"\xED\xA0\x80", u"\uFFFD"}, // encoded surrogate
      {"\xE2\x82"
       "A",
       u"\uFFFD"
       "A"}, // resynchronises at the non-continuation byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.lossy) << c.bytes;
    std::u16string out = u"unchanged";
    EXPECT_FALSE(TryUtf8ToUtf16(c.bytes, out));
    EXPECT_EQ(out, u"unchanged");
  }
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

TEST(CodePages, DecodeAndEncode) {
  std::u16string out;
  ASSERT_TRUE(MultiByteToUtf16(1251, "\xCF\xF0\xE8\xE2\xE5\xF2", out));
  EXPECT_EQ(out, u"Привет");
  ASSERT_TRUE(MultiByteToUtf16(1250, "\x8A\xE8", out));
  EXPECT_EQ(out, u"Šč");
  ASSERT_TRUE(MultiByteToUtf16(1252, "\x80\xE9", out));
  EXPECT_EQ(out, u"€é");
  std::string bytes;
  ASSERT_TRUE(Utf16ToMultiByte(1252, u"é€я", bytes));
  EXPECT_EQ(bytes, "\xE9\x80?");
  EXPECT_FALSE(MultiByteToUtf16(4242, "x", out));
  // 0x81 is undefined in 1252: strict decoding fails, lenient decoding replaces it.
  EXPECT_FALSE(MultiByteToUtf16(1252, "a\x81", out, true));
  ASSERT_TRUE(MultiByteToUtf16(1252, "a\x81", out));
  EXPECT_EQ(out, u"a\uFFFD");
}

TEST(CaseMapping, CoversNonLatinScripts) {
  EXPECT_EQ(CharUpper(u'a'), u'A');
  EXPECT_EQ(CharUpper(u'я'), u'Я');
  EXPECT_EQ(CharUpper(u'é'), u'É');
  EXPECT_EQ(CharLower(u'Ä'), u'ä');
  EXPECT_EQ(CharUpper(u'1'), u'1');
}
