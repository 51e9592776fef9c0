// The text XML reader: a pull reader on expat that reports elements, text pieces and the
// other node kinds one at a time, with its own encoding detection and error texts.
//
// Encodings: UTF-8 with or without its byte-order mark, UTF-16LE (byte-order mark, or "<"
// followed by a zero byte), UTF-16BE (byte-order mark, or a zero byte followed by "<"), and
// without either the encoding the XML declaration names: UTF-8, ISO-8859-1, US-ASCII, a
// single-byte Windows or ISO code page, or one of the double-byte code pages 932, 936, 949
// and 950 (when the platform converts them). EBCDIC and four-byte encodings are refused.
//
// Names are kept whole (no namespace processing), entity references other than the five
// predefined ones and character references are refused, and a document type declaration is
// skipped. White space outside the root element is not reported. Errors raise EZUTXMLException
// "<text> Line <n>, position <n>" once the nodes read before the error have been delivered.
//
// One reader is used by one thread.
#pragma once

#include "ZUT/Base/xml_types.h"

#include <memory>
#include <optional>
#include <string>

enum TZUTXMLNodeType {
  xntNone,
  xntElement,
  xntEndElement,
  xntText,
  xntCDATA,
  xntSignificantWhitespace, // white space inside an xml:space="preserve" scope
  xntWhitespace,
  xntComment,
  xntProcessingInstruction,
  xntXmlDeclaration,
  xntDocumentType,
};

enum TZUTXMLConformance {
  xcDocument, // exactly one root element
  xcFragment, // any number of top-level elements
};

struct TZUTXMLReaderSettings {
  TZUTXMLConformance Conformance = xcDocument;
  bool IgnoreComments = false;
  bool IgnoreWhitespace = false;
  bool IgnoreProcessingInstructions = false;
  // A Windows code page that overrides detection and the declaration (65001, 1200, 1201,
  // 28591, a single-byte code page, or 932, 936, 949 or 950).
  std::optional<unsigned> CodePage;
  // Deeper nesting is refused, so that nothing recursing over the tree runs out of stack.
  int MaxDepth = 1024;
};

class TZUTXMLTextReader {
public:
  // Reads from the stream's position on. A null stream raises EZUTXMLArgumentNullException.
  TZUTXMLTextReader(TStream* input, const TZUTXMLReaderSettings& settings = {});
  ~TZUTXMLTextReader();
  TZUTXMLTextReader(const TZUTXMLTextReader&) = delete;
  TZUTXMLTextReader& operator=(const TZUTXMLTextReader&) = delete;

  // Moves to the next node; false at the end of the document.
  bool Read();

  TZUTXMLNodeType NodeType() const;
  // The element's full name, a processing instruction's target, the document type's name.
  const std::u16string& Name() const;
  // The text of a text, CDATA, white-space, comment or processing-instruction node.
  const std::u16string& Value() const;
  // The element was written as <name/>: no end-element node follows.
  bool IsEmptyElement() const;
  int AttributeCount() const;
  const std::u16string& AttributeName(int index) const;
  const std::u16string& AttributeValue(int index) const;
  // Where the current node starts (1-based).
  int LineNumber() const;
  int LinePosition() const;

private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};
