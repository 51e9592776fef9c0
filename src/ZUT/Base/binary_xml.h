// Binary XML: the compact form of the XML tree. "SXML" (written and read) stores names once
// in a string table after the tree; the older "BXML" (read only) stores them inline.
//
// Readers never read outside the stream and never allocate more than the stream could hold:
// a stream that ends early raises EReadError, a name index outside the string table or a
// count or length that cannot be valid raises EZUTXMLException. Nodes read before the damage
// stay in the document.
#pragma once

#include "ZUT/Base/xml_types.h"

#include <string>
#include <unordered_map>
#include <vector>

class TZUTBinaryXMLBuilder : public TZUTXMLBuilder {
public:
  // The settings are not used: the binary form has no layout choices.
  using TZUTXMLBuilder::TZUTXMLBuilder;
  void Build(const TZUTXMLNode& node) override;

private:
  class Output;
  uint32_t NameIndex(const std::u16string& name);
  void WriteNode(Output& out, const TZUTXMLNode& node);

  std::unordered_map<std::u16string, uint32_t> table_;
  std::vector<std::u16string> names_; // in index order
};

// Both parsers start after the 4-byte magic and add the top-level nodes to `document` with
// its Add, so a document that allows one root refuses a second.
class TZUTBinaryXMLParser {
public:
  // Leaves the stream at the end of the tree, before the string table.
  static void Parse(TZUTXMLNode& document, TStream& stream);
};

class TZUTLegacyBinaryXMLParser {
public:
  static void Parse(TZUTXMLNode& document, TStream& stream);
};
