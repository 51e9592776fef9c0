#include "platform/host/registry_file.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::host;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> v;
  for (int b : list)
    v.push_back(static_cast<uint8_t>(b));
  return v;
}

RegistryKey Parse(const std::string& text) {
  RegistryKey root;
  RegistryParseError error;
  EXPECT_TRUE(ParseRegistryFile(text, root, error)) << error.line << ": " << error.cause;
  return root;
}

} // namespace

TEST(RegistryFile, EveryValueTypeRoundTrips) {
  std::vector<uint8_t> longBinary;
  for (int i = 0; i < 300; ++i)
    longBinary.push_back(static_cast<uint8_t>(i * 7));
  std::vector<uint8_t> oddString = StringToRegData(u"no terminator");
  oddString.resize(oddString.size() - 2);
  const std::vector<RegistryValue> values = {
      {u"", RegSz, StringToRegData(u"default")},
      {u"Plain", RegSz, StringToRegData(u"C:\\Program Files (x86)\\KOVA\\")},
      {u"Quotes \"and\" \\ [brackets]", RegSz, StringToRegData(u"say \"hi\"\\ \\\\ end\\")},
      {u"Üñï©ødé", RegSz, StringToRegData(u"Ä€я\U0001F600 a\u00e4b 9\u20ac9")},
      {u"Controls", RegSz,
       StringToRegData(u"tab\there\nline\r\x01\x02"
                       u"7\x1b")},
      {u"Empty", RegSz, StringToRegData(u"")},
      {u"Unterminated", RegSz, oddString},
      {u"Expand", RegExpandSz, StringToRegData(u"%USERPROFILE%\\AppData")},
      {u"Multi", RegMultiSz, MultiStringToRegData({u"one", u"two \"2\"", u"3ü"})},
      {u"Dword", RegDword, Bytes({0x2a, 0, 0, 0x80})},
      {u"ShortDword", RegDword, Bytes({1, 2})},
      {u"Qword", RegQword, Bytes({1, 2, 3, 4, 5, 6, 7, 0xff})},
      {u"Binary", RegBinary, longBinary},
      {u"EmptyBinary", RegBinary, {}},
      {u"None", RegNone, Bytes({0xde, 0xad})},
      {u"Odd type", 0x12345, Bytes({9})},
  };
  RegistryKey root;
  RegistryKey& key = root.AddSubkey(u"Software", 0).AddSubkey(u"Key ü [x]", 132223104000000000);
  key.values = values;
  root.AddSubkey(u"Empty key", 132223104000000000);

  std::string text = FormatRegistryFile(root, u"\\Machine");
  RegistryKey back = Parse(text);
  const RegistryKey* parsed = back.FindSubkey(u"software");
  ASSERT_NE(parsed, nullptr);
  parsed = parsed->FindSubkey(u"KEY Ü [X]");
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(parsed->modified, 132223104000000000);
  ASSERT_EQ(parsed->values.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(std::string(values[i].name.begin(), values[i].name.end()));
    EXPECT_EQ(parsed->values[i].name, values[i].name);
    EXPECT_EQ(parsed->values[i].type, values[i].type);
    EXPECT_EQ(parsed->values[i].data, values[i].data);
  }
  EXPECT_NE(back.FindSubkey(u"Empty key"), nullptr);
  EXPECT_EQ(FormatRegistryFile(back, u"\\Machine"), text); // stable once written
  for (unsigned char c : text)
    EXPECT_LT(c, 0x80) << "the file is ASCII, as Wine writes it";
}

TEST(RegistryFile, WritesWineLayout) {
  RegistryKey root;
  RegistryKey& key = root.AddSubkey(u"Software", 0).AddSubkey(u"Vendor", 0);
  key.modified = (1700000000 + 11644473600LL) * 10000000;
  key.values = {
      {u"", RegSz, StringToRegData(u"d\u00e9f")},
      {u"Path", RegExpandSz, StringToRegData(u"%SystemRoot%")},
      {u"Count", RegDword, Bytes({0x2a, 0, 0, 0})},
      {u"List", RegMultiSz, MultiStringToRegData({u"a", u"b"})},
      {u"Q", RegQword, Bytes({1, 0, 0, 0, 0, 0, 0, 0})},
      {u"Blob", RegBinary, std::vector<uint8_t>(30, 0xab)},
  };
  EXPECT_EQ(FormatRegistryFile(root, u"\\User\\S-1-5-21-1"),
            "WINE REGISTRY Version 2\n"
            ";; All keys relative to \\\\User\\\\S-1-5-21-1\n"
            "\n"
            "#arch=win64\n"
            "\n"
            "[Software\\\\Vendor] 1700000000\n"
            "#time=1da1747c66d0000\n"
            "@=\"d\\x00e9f\"\n" // four digits when a hex digit follows
            "\"Path\"=str(2):\"%SystemRoot%\"\n"
            "\"Count\"=dword:0000002a\n"
            "\"List\"=str(7):\"a\\0b\\0\"\n"
            "\"Q\"=hex(b):01,00,00,00,00,00,00,00\n"
            "\"Blob\"=hex:ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,\\\n"
            "  ab,ab,ab,ab,ab,ab,ab,ab\n");
}

TEST(RegistryFile, ReadsWhatWineAndPeopleWrite) {
  RegistryKey root = Parse("WINE REGISTRY Version 2\r\n"
                           ";; All keys relative to \\\\Machine\r\n"
                           "#arch=win64\r\n"
                           "\r\n"
                           "[Software\\\\Wine\\\\Drives] 1589467393\r\n"
                           "#time=1d62a07d2b2c0c4\r\n"
                           "#class=\"shell\"\r\n"
                           "\"Exp\"=hex(2):25,00,41,00,\\\r\n"
                           "   25,00,00,00\r\n"
                           "\"Str\"=str:\"x\"\r\n"
                           "\"Utf8\"=\"h\xc3\xa4llo\"   \r\n"
                           "\"Same\"=\"first\"\n"
                           "\"SAME\"=\"second\"\n"
                           "  @ = \"default\"\n"
                           "\"Hex escapes\"=\"\\x263a\\x41B\\777\\q\"\n");
  const RegistryKey* key = root.FindSubkey(u"Software")->FindSubkey(u"Wine")->FindSubkey(u"Drives");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->modified, 0x1d62a07d2b2c0c4);
  EXPECT_EQ(key->options, std::vector<std::string>{"#class=\"shell\""});
  EXPECT_EQ(key->FindValue(u"Exp")->type, RegExpandSz);
  EXPECT_EQ(RegDataToString(key->FindValue(u"Exp")->data), u"%A%");
  EXPECT_EQ(RegDataToString(key->FindValue(u"Str")->data), u"x");
  EXPECT_EQ(RegDataToString(key->FindValue(u"utf8")->data), u"h\u00e4llo");
  EXPECT_EQ(RegDataToString(key->FindValue(u"same")->data), u"second");
  EXPECT_EQ(RegDataToString(key->FindValue(u"")->data), u"default");
  EXPECT_EQ(RegDataToString(key->FindValue(u"Hex escapes")->data), u"\u263a\u041b\u01ffq");
  // What a key's #class line says survives a rewrite.
  EXPECT_NE(FormatRegistryFile(root, u"\\Machine").find("#class=\"shell\"\n"), std::string::npos);
}

TEST(RegistryFile, DamageIsReportedWithItsLine) {
  const std::string header = "WINE REGISTRY Version 2\n";
  struct Case {
    std::string text;
    size_t line;
  } cases[] = {
      {"", 1},
      {"REGEDIT4\n", 1},
      {header + "\"v\"=\"value before any key\"\n", 2},
      {header + "[Software\\\\X\n", 2},
      {header + "[Software\\\\\\\\X]\n", 2}, // empty key name part
      {header + "[A] 12x\n", 2},
      {header + "[A]\n\"v\"=\"unterminated\n", 3},
      {header + "[A]\n\"v\"=\"x\" junk\n", 3},
      {header + "[A]\n\"v\"\"x\"\n", 3},
      {header + "[A]\n\"v\"=dword:123456789\n", 3},
      {header + "[A]\n\"v\"=dword:\n", 3},
      {header + "[A]\n\"v\"=hex:0g\n", 3},
      {header + "[A]\n\"v\"=hex:1,2\n", 3},
      {header + "[A]\n\"v\"=hex(:01\n", 3},
      {header + "[A]\n\"v\"=foo:1\n", 3},
      {header + "[A]\n\n\"v\"=hex:01,\\\n", 4},
      {header + "[A]\n\"v\"=\"bad \xff utf-8\"\n", 3},
      {header + "[A]\ngarbage\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RegistryKey root;
    RegistryParseError error;
    EXPECT_FALSE(ParseRegistryFile(c.text, root, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_FALSE(error.cause.empty());
  }
}
