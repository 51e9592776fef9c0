#include "ZUT/Base/binary_xml.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

using xml_test::Load;
using xml_test::Save;
using xml_test::Shape;

namespace {

TZUTXMLSaveSettings Binary() {
  TZUTXMLSaveSettings settings;
  settings.Format = xfBinary;
  return settings;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values)
    out.push_back(static_cast<char>(v));
  return out;
}

std::string Int64(int64_t v) {
  std::string out;
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<char>(static_cast<uint64_t>(v) >> (8 * i)));
  return out;
}

// Loads bytes that must raise; returns the shape of what was kept.
template <typename Error> std::string LoadFailing(const std::string& bytes) {
  TMemoryViewStream stream(bytes.data(), bytes.size());
  TZUTXMLDocument document;
  EXPECT_THROW(document.LoadFromStream(stream), Error) << testing::PrintToString(bytes);
  return Shape(document);
}

} // namespace

TEST(BinaryXml, WritesTheExactLayout) {
  TZUTXMLNode a(u"a");
  EXPECT_EQ(Save(a, Binary()), "SXML" + Int64(3) + Bytes({1, 0, 0}) + Bytes({1, 1, 'a'}));

  a.NodeValue = u"hi";
  EXPECT_EQ(Save(a, Binary()),
            "SXML" + Int64(8) + Bytes({1, 0, 4, 2, 'h', 0, 'i', 0}) + Bytes({1, 1, 'a'}));

  // Table in first-use order (node, its attributes, its children), case-sensitive.
  auto document = Load(R"(<a A="1" b="2"><A a="3"/><b/></a>)");
  EXPECT_EQ(Save(*document, Binary()),
            "SXML" + Int64(22) +
                Bytes({1, 0, 3, 2, 1, 1, '1', 0, 2, 1, '2', 0, 2, 1, 1, 1, 0, 1, '3', 0, 2, 0}) +
                Bytes({3, 1, 'a', 1, 'A', 1, 'b'}));

  TZUTXMLNode wide(u"w");
  for (int i = 0; i < 300; ++i)
    wide.Add(u"c");
  std::string saved = Save(wide, Binary());
  EXPECT_EQ(saved.substr(12, 5), Bytes({1, 0, 2, 0xAC, 0x02}));
}

TEST(BinaryXml, RoundTripsThroughText) {
  const char* text = R"(<?xml version="1.0" encoding="utf-8"?>)"
                     "<Setup Name=\"Demo\"><Files><File Src=\"a.exe\" Dest=\"$DEST\\a.exe\"/>"
                     "<File Src=\"b&amp;c.dll\">n\xC3\xA9</File></Files><License>\xF0\x9F\x98\x80"
                     "</License><Empty/></Setup>";
  auto original = Load(text);
  std::string binary = Save(*original, Binary());
  auto fromBinary = Load(binary);
  EXPECT_TRUE(fromBinary->Equals(*original));
  TZUTXMLSaveSettings textSettings;
  textSettings.Indent = true;
  auto again = Load(Save(*fromBinary, textSettings));
  EXPECT_TRUE(again->Equals(*original));
  EXPECT_EQ(Save(*again, Binary()), binary);
}

TEST(BinaryXml, NotesNamesTheCodePageCannotHold) {
  // The machine's ANSI code page is 1252: "é" fits, "Ω" does not.
  TZUTXMLDocument document;
  TZUTXMLNode* root = document.Add(u"caf\u00E9");
  root->Attributes().Add(u"\u03A9mega", u"\u03A9 in a value is kept");
  root->Add(u"plain");
  TMemoryStream stream;
  document.SaveToStream(stream, Binary());
  EXPECT_EQ(document.SaveLosses().Count, 1u);
  EXPECT_EQ(document.SaveLosses().Examples,
            std::vector<std::u16string>{u"the name \"\u03A9mega\" does not fit the ANSI code page "
                                        u"1252 (written as \"?mega\")"});
  stream.SetPosition(0);
  TZUTXMLDocument back(stream);
  EXPECT_EQ(Shape(back), "caf\xC3\xA9[?mega=\xCE\xA9 in a value is kept](plain)");
}

TEST(BinaryXml, ReadsTheStreamUpToTheStringTable) {
  TZUTXMLNode a(u"a");
  std::string bytes = Save(a, Binary());
  TMemoryViewStream stream(bytes.data(), bytes.size());
  TZUTXMLDocument document;
  document.LoadFromStream(stream);
  EXPECT_EQ(Shape(document), "a");
  EXPECT_EQ(stream.Position(), 4 + 8 + 3);
}

TEST(BinaryXml, EmptyDocuments) {
  for (const std::string& bytes :
       {"SXML" + Int64(1) + Bytes({0}) + Bytes({0}), "BXML" + Bytes({0xFF, 0xFF, 0xFF, 0xFF}),
        "BXML" + Bytes({0, 0, 0, 0})})
    EXPECT_EQ(Shape(*Load(bytes)), "");
}

TEST(BinaryXml, ReadsTheLegacyForm) {
  std::string bytes = "BXML" + Bytes({2, 0, 0, 0}) +
                      // "ab": text "hi", one attribute x = "1", one child "c"
                      Bytes({2, 0, 'a', 'b', 7, 2, 0,   0, 0, 'h', 0, 'i', 0, 1, 0,   0,
                             0, 1, 0,   'x', 1, 0, '1', 0, 1, 0,   0, 0,   1, 0, 'c', 0}) +
                      // "\xE9" in the ANSI code page, no flags
                      Bytes({1, 0, 0xE9, 0});
  TMemoryViewStream stream(bytes.data(), bytes.size());
  TZUTXMLDocument document;
  document.MultipleRoots = true;
  document.LoadFromStream(stream);
  EXPECT_EQ(Shape(document), "ab[x=1]{hi}(c) \xC3\xA9");
}

TEST(BinaryXml, DamagedStreamsRaiseAndKeepWhatWasRead) {
  const std::string table = Bytes({2, 1, 'a', 1, 'b'});
  // a(b, <index 5>)
  EXPECT_EQ(
      LoadFailing<EZUTXMLException>("SXML" + Int64(8) + Bytes({1, 0, 2, 2, 1, 0, 5, 0}) + table),
      "a(b)");
  // A child count that the stream cannot hold: nothing is made for the children it claims.
  EXPECT_EQ(
      LoadFailing<EReadError>("SXML" + Int64(7) + Bytes({1, 0, 2, 0xFF, 0xFF, 0xFF, 0x0F}) + table),
      "a");
  // Lists and attribute lists that claim more than follows keep what does follow.
  EXPECT_EQ(LoadFailing<EReadError>("SXML" + Int64(8) + Bytes({1, 0, 2, 3, 1, 0, 1, 0}) + table),
            "a(b b)");
  EXPECT_EQ(LoadFailing<EReadError>("SXML" + Int64(8) + Bytes({1, 0, 1, 2, 1, 1, '1', 0}) + table),
            "a[b=1]");
  EXPECT_EQ(LoadFailing<EReadError>(
                "BXML" + Bytes({1, 0, 0, 0, 1, 0, 'a', 2, 3, 0, 0, 0, 1, 0, 'b', 0, 1, 0, 'c', 0})),
            "a(b c)");
  // A count beyond 31 bits.
  EXPECT_EQ(LoadFailing<EZUTXMLException>("SXML" + Int64(6) +
                                          Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0}) + table),
            "");
  // A text longer than the tree.
  EXPECT_EQ(LoadFailing<EReadError>("SXML" + Int64(5) + Bytes({1, 0, 4, 0xFF, 0x7F}) + table), "a");
  // A variable-length integer of more than 32 bits.
  LoadFailing<EZUTXMLException>("SXML" + Int64(7) + Bytes({1, 0x80, 0x80, 0x80, 0x80, 0x10, 0}) +
                                table);
  // Negative or too long tree lengths, a string table count or length past the end.
  LoadFailing<EZUTXMLException>("SXML" + Int64(-1) + Bytes({0}) + table);
  LoadFailing<EReadError>("SXML" + Int64(1000) + Bytes({0}) + table);
  LoadFailing<EReadError>("SXML" + Int64(1) + Bytes({0}) + Bytes({0xFF, 0xFF, 0x03}));
  LoadFailing<EReadError>("SXML" + Int64(1) + Bytes({0}) + Bytes({1, 0x7F, 'a'}));
  // Unknown flag bits.
  LoadFailing<EZUTXMLException>("SXML" + Int64(3) + Bytes({1, 0, 8}) + table);
  // Legacy: a count, name length or value length past the end.
  LoadFailing<EReadError>("BXML" + Bytes({0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_EQ(LoadFailing<EReadError>("BXML" + Bytes({2, 0, 0, 0, 1, 0, 'a', 0, 0xFF, 0xFF})), "a");
  LoadFailing<EReadError>("BXML" +
                          Bytes({1, 0, 0, 0, 1, 0, 'a', 1, 1, 0, 0, 0, 1, 0, 'x', 0xFF, 0xFF}));
  // A second top-level node where one is allowed.
  try {
    Load("SXML" + Int64(5) + Bytes({2, 0, 0, 1, 0}) + table);
    FAIL();
  } catch (const EZUTXMLDocument& e) {
    EXPECT_STREQ(e.what(), "Only one Root available");
  }
}

TEST(BinaryXml, EveryTruncationIsAnErrorOrALoad) {
  auto document = Load(R"(<a x="1">t<b y="2"><c/></b><d>v</d></a>)");
  std::string bytes = Save(*document, Binary());
  for (size_t length = 4; length < bytes.size(); ++length) {
    std::string cut = bytes.substr(0, length);
    TMemoryViewStream stream(cut.data(), cut.size());
    TZUTXMLDocument loaded;
    EXPECT_THROW(loaded.LoadFromStream(stream), EStreamError) << length;
  }
}

TEST(BinaryXml, DeepNestingIsRefused) {
  std::string tree = Bytes({1});
  for (int i = 0; i < 5000; ++i)
    tree += Bytes({0, 2, 1});
  tree += Bytes({0, 0});
  std::string bytes = "SXML" + Int64(static_cast<int64_t>(tree.size())) + tree + Bytes({1, 1, 'a'});
  LoadFailing<EZUTXMLException>(bytes);
}
