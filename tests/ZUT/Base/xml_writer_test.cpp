#include "ZUT/Base/xml_writer.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

using xml_test::Load;
using xml_test::Save;
using xml_test::Shape;

namespace {

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

TZUTXMLSaveSettings Text(bool indent = false, bool attributeLines = false) {
  TZUTXMLSaveSettings settings;
  settings.Format = xfText;
  settings.Indent = indent;
  settings.NewLineOnAttributes = attributeLines;
  return settings;
}

} // namespace

TEST(XmlSave, Layouts) {
  auto document = Load(R"(<a x="1"><b/><c y="2" z="3">t<d/></c></a>)");
  struct Case {
    bool indent, attributeLines;
    std::string expected;
  } cases[] = {
      {false, false, Declaration + R"(<a x="1"><b/><c y="2" z="3">t<d/></c></a>)"},
      {true, false,
       Declaration + "\r\n<a x=\"1\">\r\n\t<b/>\r\n\t<c y=\"2\" z=\"3\">t<d/></c>\r\n</a>"},
      {true, true,
       Declaration + "\r\n<a\r\nx=\"1\">\r\n\t<b/>\r\n\t<c\r\n\ty=\"2\"\r\n\tz=\"3\">t<d/></c>"
                     "\r\n</a>"},
  };
  for (const auto& c : cases) {
    std::string saved = Save(*document, Text(c.indent, c.attributeLines));
    EXPECT_EQ(saved, c.expected);
    EXPECT_EQ(Shape(*Load(saved)), Shape(*document)); // and it reads back the same
  }
}

TEST(XmlSave, Escaping) {
  TZUTXMLNode a(u"a");
  a.Attributes().Add(u"v", u"<&\"");
  a.Attributes().Add(u"w", u"\t\n\r>'");
  a.NodeValue = u"<&>\"' x\r\ny\rz\n\U0001F600\u00E9\x01";
  EXPECT_EQ(Save(a, Text()), Declaration + "<a v=\"&lt;&amp;&quot;\" w=\"&#x9;&#xA;&#xD;&gt;'\">"
                                           "&lt;&amp;&gt;\"' x\r\ny\r\nz\r\n\xF0\x9F\x98\x80"
                                           "\xC3\xA9&#x1;</a>");
}

TEST(XmlSave, PreserveScopesAreNotIndented) {
  auto document = Load("<a><b xml:space=\"preserve\">  <c/></b></a>");
  std::string saved = Save(*document, Text(true));
  EXPECT_EQ(saved, Declaration + "\r\n<a>\r\n\t<b xml:space=\"preserve\">  <c/></b>\r\n</a>");
  EXPECT_EQ(Shape(*Load(saved)), Shape(*document));
}

TEST(XmlSave, RefusesWhatXmlCannotHold) {
  struct Case {
    std::u16string name, value;
  } cases[] = {
      {u"a", u"x\xD800y"}, // unpaired high surrogate
      {u"a", u"\xDC00"},   // lone low surrogate
      {u"", u""},          // no name
      {u"1a", u""},        // not a name
      {u"a b", u""},
  };
  for (const auto& c : cases) {
    TZUTXMLNode node(c.name);
    node.NodeValue = c.value;
    EXPECT_THROW(Save(node, Text()), EZUTXMLArgumentException);
  }
  TZUTXMLNode node(u"a");
  node.NodeValue = u"\xD800";
  EXPECT_THROW(Save(node, Text()), EZUTXMLInvalidSurrogatePairException);
}

TEST(XmlSave, NotesCharactersThatWillNotLoadBack) {
  auto document = std::make_unique<TZUTXMLDocument>();
  TZUTXMLNode* root = document->Add(u"a");
  TZUTXMLNode* b = root->Add(u"b");
  b->Attributes().Add(u"x", u"1\x02");
  b->NodeValue = u"t\x01\x01\xFFFE";
  root->Add(u"c")->NodeValue = u"fine\t\U0001F600";
  TMemoryStream stream;
  document->SaveToStream(stream, Text());
  // Written as before (references), but each value that will not load back is named once.
  EXPECT_EQ(std::string(stream.View()),
            Declaration + "<a><b x=\"1&#x2;\">t&#x1;&#x1;&#xFFFE;</b><c>fine\t\xF0\x9F\x98\x80</c>"
                          "</a>");
  const TZUTXMLSaveLosses& losses = document->SaveLosses();
  EXPECT_EQ(losses.Count, 2u);
  EXPECT_EQ(losses.Examples,
            (std::vector<std::u16string>{
                u"the attribute \"x\" of <a/b> holds U+0002, which XML does not allow (written "
                u"as \"&#x2;\", which readers refuse)",
                u"the text of <a/b> holds U+0001, which XML does not allow (written as \"&#x1;\", "
                u"which readers refuse)"}));
  // White space alone survives only where xml:space keeps it.
  TZUTXMLNode* spaces = root->Add(u"s");
  spaces->NodeValue = u" \t";
  TZUTXMLNode* kept = root->Add(u"p");
  kept->Attributes().Add(u"xml:space", u"preserve");
  kept->Add(u"q")->NodeValue = u"\r\n";
  document->SaveToStream(stream, Text());
  EXPECT_EQ(document->SaveLosses().Count, 3u);
  EXPECT_EQ(document->SaveLosses().Examples.back(),
            u"the text of <a/s> is white space only, which readers drop unless xml:space is "
            u"\"preserve\"");
  // A clean save clears them.
  spaces->NodeValue = u"x";
  b->Attributes().Clear();
  b->NodeValue.clear();
  document->SaveToStream(stream, Text());
  EXPECT_TRUE(document->SaveLosses().Empty());
}

TEST(XmlWriter, CallsOutOfOrderRaise) {
  TMemoryStream stream;
  TZUTXMLTextWriter writer(stream, {});
  writer.WriteStartDocument();
  EXPECT_THROW(writer.WriteStartDocument(), EZUTXMLException);
  EXPECT_THROW(writer.WriteString(u"x"), EZUTXMLException); // text outside an element
  EXPECT_THROW(writer.WriteEndElement(), EZUTXMLException);
  writer.WriteStartElement(u"a");
  writer.WriteString(u"x");
  try {
    writer.WriteAttributeString(u"b", u"1");
    FAIL();
  } catch (const EZUTXMLException& e) {
    EXPECT_STREQ(e.what(), "Invalid state (FState = 3, AToken = 2)");
  }
}

TEST(XmlSave, UnknownFormatIsRefused) {
  TZUTXMLDocument document;
  TMemoryStream stream;
  TZUTXMLSaveSettings settings;
  settings.Format = 2;
  EXPECT_THROW(document.SaveToStream(stream, settings), EZUTXMLArgumentOutOfRangeException);
}
