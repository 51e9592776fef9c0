#include "ZUT/Base/xml_reader.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

using xml_test::Load;
using xml_test::Shape;

namespace {

std::string U16LE(std::string_view ascii, bool bom) {
  std::string out = bom ? "\xFF\xFE" : "";
  for (char c : ascii)
    out += std::string{c, '\0'};
  return out;
}

std::string U16BE(std::string_view ascii, bool bom) {
  std::string out = bom ? "\xFE\xFF" : "";
  for (char c : ascii)
    out += std::string{'\0', c};
  return out;
}

// The reader's error for a document, or "" when it reads to the end.
std::string ReadError(std::string_view bytes, TZUTXMLReaderSettings settings = {}) {
  TMemoryViewStream stream(bytes.data(), bytes.size());
  TZUTXMLTextReader reader(&stream, settings);
  try {
    while (reader.Read()) {
    }
  } catch (const EZUTXMLException& e) {
    return e.what();
  }
  return "";
}

} // namespace

TEST(XmlLoad, TreeShapes) {
  struct Case {
    const char* input;
    const char* shape;
  } cases[] = {
      {R"(<a x="1"><b/>text<c>y</c></a>)", "a[x=1]{text}(b c{y})"},
      {"<a>one<b/>two</a>", "a{two}(b)"},
      {"<a>x<!--c-->y</a>", "a{y}"},               // a comment ends a piece
      {"<a>x<?pi data?>y</a>", "a{y}"},            // so does an instruction
      {"<a>x<![CDATA[<c>]]>y</a>", "a{y}"},        // and a CDATA section
      {"<a>x<![CDATA[<c>&]]></a>", "a{<c>&}"},     // whose text is kept as is
      {"<a>x&amp;y&#65;&#x42;z</a>", "a{x&yABz}"}, // references do not end a piece
      {"<a>\n\t<b/>\n</a>", "a(b)"},               // indentation is not text
      {"<a xml:space=\"preserve\"> <b/>\t</a>", "a[xml:space=preserve]{\t}(b)"},
      {"<a xml:space=\"preserve\"><b xml:space=\"default\"> </b></a>",
       "a[xml:space=preserve](b[xml:space=default])"},
      {"<a><b>", "a(b)"},                             // cut off: what was read stays
      {"<a/><b/>", "a"},                              // a second root ends the load
      {"<a>t<b>u", "a{t}(b)"},                        // a piece cut short is dropped
      {"<a><b>1</b><c x='1' x='2'/></a>", "a(b{1})"}, // duplicate attributes
      {"<!--c--><?pi x?><!DOCTYPE a [<!ELEMENT a ANY>]><a/>", "a"},
      {"<p:a xmlns:p=\"u\" p:b=\"1\"/>", "p:a[xmlns:p=u,p:b=1]"},
      {"<a b=\" x\ny\tz \"/>", "a[b= x y z ]"}, // attribute values are normalised
      {"<a>line1\r\nline2\rline3</a>", "a{line1\nline2\nline3}"},
      {"<a>x&custom;</a>", "a"}, // other entities are not supported
      {"<!DOCTYPE a [<!ENTITY e \"v\">]><a>&e;</a>", "a"},
      {"<!DOCTYPE a [<!ENTITY e \"v\">]><a><b x=\"&lt;\"/><c x=\"1&e;\"/></a>", "a(b[x=<])"},
      {"", ""},
      {"\xEF\xBB\xBF<a>\xC3\xA9</a>", "a{\xC3\xA9}"},
      {"<?xml version=\"1.0\" encoding=\"windows-1251\"?><a n=\"\xE9\">\xC0</a>",
       "a[n=\xD0\xB9]{\xD0\x90}"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", "a{\xC3\xA9}"},
      // Double-byte code pages, a second byte in the ASCII range ("\x83\\" is one character)
      // and single-byte characters among them; a pair that is no character ends the load; an
      // encoding without a Windows code page is refused.
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a n=\"\x82\xA0\">\x83\\\xB1</a>",
       "a[n=\xE3\x81\x82]{\xE3\x82\xBD\xEF\xBD\xB1}"},
      {"<?xml version=\"1.0\" encoding=\"gb2312\"?><a>\xB0\xA1</a>", "a{\xE5\x95\x8A}"},
      {"<?xml version=\"1.0\" encoding=\"ks_c_5601-1987\"?><a>\xB0\xA1</a>", "a{\xEA\xB0\x80}"},
      {"<?xml version=\"1.0\" encoding=\"big5\"?><a>\xA4@</a>", "a{\xE4\xB8\x80}"},
      {"<?xml version=\"1.0\" encoding=\"windows-932\"?><a>x\x82</a>", "a"},
      {"<?xml version=\"1.0\" encoding=\"EUC-JP\"?><a/>", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Shape(*Load(c.input)), c.shape) << c.input;
}

TEST(XmlLoad, Utf16Detection) {
  const std::string text = "<a x=\"1\">hi</a>";
  for (const std::string& bytes :
       {U16LE(text, true), U16LE(text, false), U16BE(text, false), U16BE(text, true)})
    EXPECT_EQ(Shape(*Load(bytes)), "a[x=1]{hi}");
}

TEST(XmlLoad, ForcedCodePageOverridesDeclaration) {
  struct Case {
    std::string bytes;
    unsigned codePage;
    const char* shape;
  } cases[] = {
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xC0</a>", 1251, "a{\xD0\x90}"},
      {"<a>\x93\xFA\x96\x7B</a>", 932, "a{\xE6\x97\xA5\xE6\x9C\xAC}"},
  };
  for (const Case& c : cases) {
    TMemoryViewStream stream(c.bytes.data(), c.bytes.size());
    TZUTXMLDocument document;
    document.LoadFromStream(stream, c.codePage);
    EXPECT_EQ(Shape(document), c.shape) << c.codePage;
  }
}

TEST(XmlLoad, FragmentConformanceKeepsEveryTopLevelElement) {
  std::string bytes = "<a>1</a>\n<!--c--><b x=\"2\"/><c/>";
  TMemoryViewStream stream(bytes.data(), bytes.size());
  TZUTXMLDocument document;
  document.MultipleRoots = true;
  document.LoadFromStream(stream);
  EXPECT_EQ(Shape(document), "a{1} b[x=2] c");
}

TEST(XmlReader, ErrorTexts) {
  struct Case {
    const char* input;
    const char* error;
  } cases[] = {
      {"", "Root element is missing. Line 1, position 1"},
      {"<a/><b/>", "There are multiple root elements. Line 1, position 5"},
      {"<a/>text", "Data at the root level is invalid. Line 1, position 5"},
      {"<a/></a>", "Unexpected end tag. Line 1, position 6"},
      {"<a>\n<b></c></a>",
       "The 'b' start tag on line '2' position '2' does not match the end tag of 'c'. Line 2, "
       "position 6"},
      {"<a x=\"1\" x=\"2\"/>", "x is a duplicate attribute name Line 1, position 10"},
      {"<a><b>",
       "Unexpected end of file has occurred. The following elements are not closed: b, a Line "
       "1, position 7"},
      {"<a><!-- x -- y --></a>",
       "An XML comment cannot contain '--', and '-' cannot be the last character. Line 1, "
       "position 13"},
      {"<a>]]></a>", "']]&gt;' is not allowed in character data. Line 1, position 6"},
      {"<a><1/></a>",
       "Name cannot begin with the '1' character, hexadecimal value 0x31. Line 1, position 5"},
      {"<a><b c!d=\"1\"/></a>",
       "The '!' character, hexadecimal value 0x21, cannot be included in a name. Line 1, "
       "position 8"},
      {"<a>\x01</a>",
       "'\x01', hexadecimal value 0x01, is an invalid character. Line 1, position 4"},
      {"<a>&#12a;</a>",
       "Invalid syntax for a decimal numeric entity reference. Line 1, position 8"},
      {"<a>&#xZ;</a>",
       "Invalid syntax for a hexadecimal numeric entity reference. Line 1, position 7"},
      {"<a>&#0;</a>", "Invalid value of a character entity reference. Line 1, position 4"},
      {"<a>&e;</a>", "Entity references are not implemented Line 1, position 4"},
      {"<?xml version=\"1.0\" standalone=\"maybe\"?><a/>",
       "Syntax for an XML declaration is invalid. Line 1, position 33"},
      {"<?xml version=\"1.1\"?><a/>", "Version number '1.1' is invalid. Line 1, position 1"},
      {" <?xml version=\"1.0\"?><a/>",
       "Unexpected XML declaration. The XML declaration must be the first node in the document, "
       "and no white space characters are allowed to appear before it. Line 1, position 2"},
      {"<a xml:space=\"keep\"/>", "'keep' is an invalid xml:space value. Line 1, position 1"},
      {"<a x=\"abc", "There is an unclosed literal string. Line 1, position 1"},
      {"<a><!-- abc", "Unexpected end of file while parsing Comment has occurred. Line 1, "
                      "position 4"},
      {"<a><![CDATA[x", "Unexpected end of file while parsing CDATA has occurred. Line 1, "
                        "position 14"},
      {"<a>\xFF</a>", "Invalid character in the given encoding. Line 1, position 4"},
      {"\x4C\x6F\xA7\x94", "UnknownEncoding: ebcdic"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadError(c.input), c.error) << c.input;
  for (std::string_view four : {std::string_view("\0\0\0<", 4), std::string_view("<\0\0\0", 4),
                                std::string_view("\xFF\xFE\0\0", 4)})
    EXPECT_EQ(ReadError(four), "Not implemented");
}

TEST(XmlReader, ErrorCarriesPlaceAndResourceText) {
  std::string bytes = "<a>\n  <b></c></a>";
  TMemoryViewStream stream(bytes.data(), bytes.size());
  TZUTXMLTextReader reader(&stream);
  int elements = 0;
  try {
    while (reader.Read())
      elements += reader.NodeType() == xntElement;
    FAIL() << "no error";
  } catch (const EZUTXMLException& e) {
    EXPECT_EQ(elements, 2); // nodes before the error are delivered first
    EXPECT_EQ(e.LineNumber(), 2);
    EXPECT_EQ(e.LinePosition(), 8);
    EXPECT_EQ(e.ResourceText(), u"The '%s' start tag on line '%s' position '%s' does not match "
                                u"the end tag of '%s'.");
  }
  EXPECT_FALSE(reader.Read());
}

TEST(XmlReader, NodeKindsAndEmptyElements) {
  std::string bytes = "<?xml version=\"1.0\"?><!--c--><a>t<b/><c></c> </a>";
  TMemoryViewStream stream(bytes.data(), bytes.size());
  TZUTXMLTextReader reader(&stream);
  std::string seen;
  while (reader.Read()) {
    seen += std::to_string(reader.NodeType()) + platform::Utf16ToUtf8(reader.Name()) +
            (reader.IsEmptyElement() ? "/" : "") + " ";
  }
  EXPECT_EQ(seen, "9xml 7 1a 3 1b/ 1c 2c 6 2a ");
}

TEST(XmlReader, NullInputAndDepthLimit) {
  EXPECT_THROW(TZUTXMLTextReader(nullptr), EZUTXMLArgumentNullException);
  std::string deep;
  for (int i = 0; i < 2000; ++i)
    deep += "<a>";
  EXPECT_EQ(ReadError(deep).substr(0, 60),
            "The input document has exceeded a limit set by MaxDepth. Lin");
}

TEST(XmlLoad, PiecesAndTagsAcrossReadChunks) {
  // Far larger than one read of the stream, so that text, tags and the UTF-16 units
  // straddle chunk boundaries.
  std::string big(200000, 'x');
  std::string text = "<a>";
  for (int i = 0; i < 5000; ++i)
    text += "<b n=\"" + std::to_string(i) + "\">v" + std::to_string(i) + "</b>";
  text += "<c>" + big + "</c></a>";
  for (const std::string& bytes : {text, U16LE(text, true)}) {
    auto document = Load(bytes);
    ASSERT_EQ(document->Count(), 1);
    const TZUTXMLNode& a = *document->Items(0);
    ASSERT_EQ(a.Count(), 5001);
    EXPECT_EQ(a.Items(4321)->NodeValue, u"v4321");
    EXPECT_EQ(a.Items(4321)->Attributes().GetValue(u"N"), u"4321");
    EXPECT_EQ(a.Items(5000)->NodeValue.size(), big.size());
  }
}
