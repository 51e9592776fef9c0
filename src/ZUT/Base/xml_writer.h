// Text XML output: a small forward-only writer (UTF-8, declaration, indentation, escaping)
// and the builder that writes a node tree with it.
#pragma once

#include "ZUT/Base/xml_types.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TZUTXMLWriterSettings {
  bool Indent = false;
  bool NewLineOnAttributes = false;
  std::u16string IndentChars = u"\t";
  std::u16string NewLineChars = u"\r\n";
};

// Writes UTF-8. Calls must come in a valid order (declaration first, attributes right after
// their start tag, text inside an element); otherwise EZUTXMLException "Invalid state".
// Text and attribute values are escaped; characters XML does not allow become character
// references (which readers refuse: OnDisallowedCharacter hears of each); an unpaired
// surrogate raises EZUTXMLInvalidSurrogatePairException. Names must be XML names
// (EZUTXMLArgumentException otherwise).
class TZUTXMLTextWriter {
public:
  TZUTXMLTextWriter(TStream& stream, const TZUTXMLWriterSettings& settings);
  TZUTXMLTextWriter(const TZUTXMLTextWriter&) = delete;
  TZUTXMLTextWriter& operator=(const TZUTXMLTextWriter&) = delete;

  // <?xml version="1.0" encoding="utf-8"?>
  void WriteStartDocument();
  void WriteStartElement(std::u16string_view name);
  void WriteAttributeString(std::u16string_view name, std::u16string_view value);
  void WriteString(std::u16string_view text);
  // Closes the innermost element: "/>" when it has no content, else its end tag.
  void WriteEndElement();
  void Flush();

  // Called for each character XML does not allow, as it is written as a reference.
  std::function<void(char32_t)> OnDisallowedCharacter;

private:
  enum State { wsStart, wsProlog, wsStartTag, wsContent, wsEpilog };
  enum Token { wtStartDocument, wtStartElement, wtAttribute, wtText, wtEndElement };
  struct Level {
    std::u16string name;
    bool hasContent = false;
    bool lastWasChildTag = false;
    // Indentation inside these would become part of the text when read back.
    bool preserve = false; // xml:space="preserve"
    bool mixed = false;    // the element has text
  };

  void Check(Token token, bool valid) const;
  void CloseStartTag();
  void NewLine(size_t level);
  void Put(std::u16string_view text); // without escaping
  void PutEscaped(std::u16string_view text, bool attribute);
  void PutName(std::u16string_view name);
  void PutChar(char32_t c);
  bool Indenting() const;

  TStream& stream_;
  TZUTXMLWriterSettings settings_;
  State state_ = wsStart;
  std::vector<Level> levels_;
  std::string buffer_;
};

class TZUTTextXMLBuilder : public TZUTXMLBuilder {
public:
  using TZUTXMLBuilder::TZUTXMLBuilder;
  void Build(const TZUTXMLNode& node) override;
};
