// Text XML output.
#include "ZUT/Base/xml_writer.h"

#include "ZUT/Base/format.h"
#include "ZUT/Base/streams.h"
#include "ZUT/Base/strings.h"
#include "ZUT/Base/xml_chars.h"
#include "ZUT/Base/xml_document.h"

#include <algorithm>

namespace {

constexpr size_t FlushSize = 64 * 1024;

bool IsHighSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The code point at text[i], joining a surrogate pair; an unpaired surrogate raises.
char32_t CodePointAt(std::u16string_view text, size_t& i) {
  char32_t c = text[i];
  if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
    c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    ++i;
  } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
    char32_t next = i + 1 < text.size() ? text[i + 1] : 0;
    throw EZUTXMLInvalidSurrogatePairException(
        zut::Format(u"The surrogate pair (0x%x, 0x%x) is invalid. A high surrogate character "
                    u"(0xD800 - 0xDBFF) must always be paired with a low surrogate character "
                    u"(0xDC00 - 0xDFFF).",
                    {static_cast<unsigned>(c), static_cast<unsigned>(next)}));
  }
  return c;
}

std::u16string CharText(char32_t c) {
  if (c < 0x10000)
    return std::u16string(1, static_cast<char16_t>(c));
  return {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
          static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
}

void CheckName(std::u16string_view name) {
  if (name.empty())
    throw EZUTXMLArgumentException(u"The empty string '' is not a valid name.");
  for (size_t i = 0; i < name.size(); ++i) {
    bool first = i == 0;
    char32_t c = CodePointAt(name, i);
    if (first ? zut::xml::IsNameStartChar(c) : zut::xml::IsNameChar(c))
      continue;
    std::u16string hex = u"0x" + zut::IntToHex(c, 2);
    throw EZUTXMLArgumentException(
        first ? zut::Format(u"Name cannot begin with the '%s' character, hexadecimal value %s.",
                            {CharText(c), hex})
              : zut::Format(u"The '%s' character, hexadecimal value %s, cannot be included in "
                            u"a name.",
                            {CharText(c), hex}));
  }
}

} // namespace

TZUTXMLTextWriter::TZUTXMLTextWriter(TStream& stream, const TZUTXMLWriterSettings& settings)
    : stream_(stream), settings_(settings) {}

void TZUTXMLTextWriter::Check(Token token, bool valid) const {
  if (!valid)
    throw EZUTXMLException(zut::Format(u"Invalid state (FState = %d, AToken = %d)",
                                       {static_cast<int>(state_), static_cast<int>(token)}),
                           u"Invalid state (FState = %d, AToken = %d)");
}

bool TZUTXMLTextWriter::Indenting() const {
  return settings_.Indent &&
         (levels_.empty() || !(levels_.back().preserve || levels_.back().mixed));
}

void TZUTXMLTextWriter::NewLine(size_t level) {
  Put(settings_.NewLineChars);
  for (size_t i = 0; i < level; ++i)
    Put(settings_.IndentChars);
}

void TZUTXMLTextWriter::CloseStartTag() {
  if (state_ == wsStartTag) {
    Put(u">");
    state_ = wsContent;
  }
}

void TZUTXMLTextWriter::WriteStartDocument() {
  Check(wtStartDocument, state_ == wsStart);
  Put(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  state_ = wsProlog;
}

void TZUTXMLTextWriter::WriteStartElement(std::u16string_view name) {
  CheckName(name);
  CloseStartTag();
  if (Indenting() && state_ != wsStart)
    NewLine(levels_.size());
  if (!levels_.empty()) {
    levels_.back().hasContent = true;
    levels_.back().lastWasChildTag = true;
  }
  Put(u"<");
  PutName(name);
  Level level;
  level.name = name;
  level.preserve = !levels_.empty() && levels_.back().preserve;
  levels_.push_back(std::move(level));
  state_ = wsStartTag;
}

void TZUTXMLTextWriter::WriteAttributeString(std::u16string_view name, std::u16string_view value) {
  Check(wtAttribute, state_ == wsStartTag);
  CheckName(name);
  if (settings_.NewLineOnAttributes)
    NewLine(settings_.Indent ? levels_.size() - 1 : 0);
  else
    Put(u" ");
  PutName(name);
  Put(u"=\"");
  PutEscaped(value, true);
  Put(u"\"");
  if (name == u"xml:space")
    levels_.back().preserve = value == u"preserve";
}

void TZUTXMLTextWriter::WriteString(std::u16string_view text) {
  Check(wtText, state_ == wsStartTag || state_ == wsContent);
  CloseStartTag();
  if (text.empty())
    return;
  levels_.back().hasContent = true;
  levels_.back().lastWasChildTag = false;
  levels_.back().mixed = true;
  PutEscaped(text, false);
}

void TZUTXMLTextWriter::WriteEndElement() {
  Check(wtEndElement, state_ == wsStartTag || state_ == wsContent);
  Level level = std::move(levels_.back());
  levels_.pop_back();
  if (state_ == wsStartTag || !level.hasContent) {
    if (state_ == wsStartTag)
      Put(u"/>");
    else
      Put(u"</" + level.name + u">");
  } else {
    if (settings_.Indent && !level.preserve && !level.mixed && level.lastWasChildTag)
      NewLine(levels_.size());
    Put(u"</");
    PutName(level.name);
    Put(u">");
  }
  state_ = levels_.empty() ? wsEpilog : wsContent;
}

void TZUTXMLTextWriter::Flush() {
  if (!buffer_.empty()) {
    stream_.WriteBuffer(buffer_.data(), buffer_.size());
    buffer_.clear();
  }
}

void TZUTXMLTextWriter::PutChar(char32_t c) {
  if (c < 0x80) {
    buffer_.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    buffer_.push_back(static_cast<char>(0xC0 | (c >> 6)));
    buffer_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    buffer_.push_back(static_cast<char>(0xE0 | (c >> 12)));
    buffer_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    buffer_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    buffer_.push_back(static_cast<char>(0xF0 | (c >> 18)));
    buffer_.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    buffer_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    buffer_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void TZUTXMLTextWriter::Put(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    PutChar(CodePointAt(text, i));
  if (buffer_.size() >= FlushSize)
    Flush();
}

void TZUTXMLTextWriter::PutName(std::u16string_view name) {
  Put(name);
}

void TZUTXMLTextWriter::PutEscaped(std::u16string_view text, bool attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = CodePointAt(text, i);
    switch (c) {
    case '<':
      buffer_ += "&lt;";
      continue;
    case '>':
      buffer_ += "&gt;";
      continue;
    case '&':
      buffer_ += "&amp;";
      continue;
    case '"':
      buffer_ += attribute ? "&quot;" : "\"";
      continue;
    case '\t':
      buffer_ += attribute ? "&#x9;" : "\t";
      continue;
    case '\n':
    case '\r':
      if (attribute) {
        buffer_ += c == '\n' ? "&#xA;" : "&#xD;";
      } else {
        // CR LF, a lone CR and a lone LF all become one new-line string.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
          ++i;
        Put(settings_.NewLineChars);
      }
      continue;
    default:
      break;
    }
    if (zut::xml::IsXmlChar(c)) {
      PutChar(c);
    } else {
      if (OnDisallowedCharacter)
        OnDisallowedCharacter(c);
      buffer_ += "&#x";
      for (char16_t h : zut::IntToHex(c, 1))
        buffer_.push_back(static_cast<char>(h));
      buffer_ += ";";
    }
  }
  if (buffer_.size() >= FlushSize)
    Flush();
}

// --- TZUTTextXMLBuilder ------------------------------------------------------------------

namespace {

// Writes a tree and notes, per value, the characters that will not load back.
class TreeWriter {
public:
  TreeWriter(TZUTXMLTextWriter& writer, TZUTXMLSaveLosses& losses)
      : writer_(writer), losses_(losses) {
    writer_.OnDisallowedCharacter = [this](char32_t c) {
      if (disallowed_ == 0)
        disallowed_ = c;
    };
  }

  void Write(const TZUTXMLNode& node) {
    path_.push_back(node.NodeName);
    // xml:space is inherited, as the writer and the readers take it.
    preserve_.push_back(!preserve_.empty() && preserve_.back());
    writer_.WriteStartElement(node.NodeName);
    const TZUTXMLAttributes& attributes = node.Attributes();
    for (int i = 0; i < attributes.Count(); ++i) {
      const TZUTXMLAttribute* attribute = attributes.Items(i);
      writer_.WriteAttributeString(attribute->Name, attribute->Value);
      NoteDisallowed(u"the attribute \"" + attribute->Name + u"\" of");
      if (attribute->Name == u"xml:space")
        preserve_.back() = attribute->Value == u"preserve";
    }
    if (!node.NodeValue.empty()) {
      writer_.WriteString(node.NodeValue);
      NoteDisallowed(u"the text of");
      if (!preserve_.back() && IsWhitespace(node.NodeValue))
        losses_.Note(u"the text of <" + Path() +
                     u"> is white space only, which readers drop unless xml:space is "
                     u"\"preserve\"");
    }
    for (int i = 0; i < node.Count(); ++i)
      Write(*node.Items(i));
    writer_.WriteEndElement();
    preserve_.pop_back();
    path_.pop_back();
  }

private:
  static bool IsWhitespace(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char16_t c) { return zut::xml::IsXmlWhitespace(c); });
  }

  std::u16string Path() const {
    std::u16string path;
    for (const auto& name : path_)
      path += (path.empty() ? u"" : u"/") + name;
    return path;
  }

  void NoteDisallowed(std::u16string_view where) {
    if (disallowed_ == 0)
      return;
    losses_.Note(
        zut::Format(u"%s <%s> holds U+%s, which XML does not allow (written as "
                    u"\"&#x%s;\", which readers refuse)",
                    {where, Path(), zut::IntToHex(disallowed_, 4), zut::IntToHex(disallowed_, 1)}));
    disallowed_ = 0;
  }

  TZUTXMLTextWriter& writer_;
  TZUTXMLSaveLosses& losses_;
  std::vector<std::u16string> path_;
  std::vector<bool> preserve_; // per level: inside xml:space="preserve"
  char32_t disallowed_ = 0;    // the first in the value being written
};

} // namespace

void TZUTTextXMLBuilder::Build(const TZUTXMLNode& node) {
  TZUTXMLWriterSettings settings;
  settings.Indent = settings_.Indent;
  settings.NewLineOnAttributes = settings_.NewLineOnAttributes;
  TZUTXMLTextWriter writer(stream_, settings);
  losses_ = {};
  TreeWriter tree(writer, losses_);
  writer.WriteStartDocument();
  for (int i = 0; i < node.Count(); ++i)
    tree.Write(*node.Items(i));
  writer.Flush();
}
