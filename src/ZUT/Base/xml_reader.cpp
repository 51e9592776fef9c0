// The text XML reader on expat. expat parses and checks the document; this unit decides the
// encoding, turns expat's callbacks into a queue of nodes (text pieces are joined until the
// next markup), and words expat's errors in the reader's own texts.
//
// Nothing may throw through expat's C frames: callbacks record an error and stop the parser,
// and Read raises it once the nodes queued before it have been delivered.
#include "ZUT/Base/xml_reader.h"

#include "ZUT/Base/format.h"
#include "ZUT/Base/streams.h"
#include "ZUT/Base/strings.h"
#include "ZUT/Base/xml_chars.h"
#include "platform/text.h"

#include <array>
#include <cstring>
#include <deque>
#include <expat.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr size_t ChunkSize = 64 * 1024;

struct ReaderAttribute {
  std::u16string name;
  std::u16string value;
};

struct ReaderNode {
  TZUTXMLNodeType type = xntNone;
  std::u16string name;
  std::u16string value;
  std::vector<ReaderAttribute> attributes;
  bool empty = false;
  int line = 0;
  int position = 0;
};

std::u16string U16(const XML_Char* text) {
  return platform::Utf8ToUtf16(text);
}

bool IsAllWhitespace(const std::string& text) {
  for (char c : text)
    if (!zut::xml::IsXmlWhitespace(static_cast<unsigned char>(c)))
      return false;
  return true;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
  return out;
}

// The Windows code page of an encoding name from an XML declaration; 0 when unknown. Only
// names that expat does not handle itself reach this.
unsigned CodePageFromName(std::string_view name) {
  std::string n = LowerAscii(name);
  // The East Asian code pages under the names documents declare them with; the first is
  // Windows' own, the others name a subset that the Windows code page decodes the same.
  static constexpr std::pair<std::string_view, unsigned> doubleByteNames[] = {
      {"shift_jis", 932}, {"shift-jis", 932},      {"sjis", 932},   {"x-sjis", 932},
      {"ms_kanji", 932},  {"windows-31j", 932},    {"gbk", 936},    {"gb2312", 936},
      {"x-gbk", 936},     {"ks_c_5601-1987", 949}, {"euc-kr", 949}, {"big5", 950},
      {"cn-big5", 950}};
  for (const auto& [known, codePage] : doubleByteNames)
    if (n == known)
      return codePage;
  auto number = [](std::string_view digits) -> unsigned {
    if (digits.empty() || digits.size() > 5)
      return 0;
    unsigned value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9')
        return 0;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
  };
  for (std::string_view prefix : {"windows-", "x-cp", "cp-", "cp", "ibm"})
    if (n.starts_with(prefix))
      return number(std::string_view(n).substr(prefix.size()));
  for (std::string_view prefix : {"iso-8859-", "iso8859-", "iso_8859-"})
    if (n.starts_with(prefix)) {
      unsigned part = number(std::string_view(n).substr(prefix.size()));
      return part >= 1 && part <= 15 ? 28590 + part : 0;
    }
  if (n == "latin1" || n == "l1")
    return 28591;
  if (n == "latin2" || n == "l2")
    return 28592;
  if (n == "koi8-r")
    return 20866;
  return 0;
}

// Code pages where one byte is one character, which expat's unknown-encoding map can hold.
bool IsSingleByteCodePage(unsigned codePage) {
  switch (codePage) {
  case 437:
  case 850:
  case 852:
  case 866:
  case 874:
  case 20866:
  case 28591:
  case 28592:
  case 28595:
    return true;
  default:
    return codePage >= 1250 && codePage <= 1258;
  }
}

// Code pages where a character takes one or two bytes; expat reads them through a converter.
bool IsDoubleByteCodePage(unsigned codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// One character of a double-byte code page from its two bytes; -1 when they are none.
int DecodeDoubleByte(unsigned codePage, const char* bytes) {
  std::u16string decoded;
  if (!platform::MultiByteToUtf16(codePage, std::string_view(bytes, 2), decoded, true) ||
      decoded.size() != 1)
    return -1;
  return decoded[0];
}

// Whether the byte begins a two-byte character: it does when it forms one with a trail byte
// every one of these code pages accepts (a few are tried, since single cells are unassigned).
bool IsLeadByte(unsigned codePage, int byte) {
  for (int trail : {0x41, 0x61, 0xA1, 0x81, 0x40}) {
    const char bytes[2] = {static_cast<char>(byte), static_cast<char>(trail)};
    if (DecodeDoubleByte(codePage, bytes) >= 0)
      return true;
  }
  return false;
}

// expat's name for a code page given by the caller; "CP<n>" goes to the unknown-encoding
// handler.
std::string ExpatEncodingName(unsigned codePage) {
  switch (codePage) {
  case platform::CodePageUtf8:
    return "UTF-8";
  case platform::CodePageUtf16LE:
    return "UTF-16LE";
  case platform::CodePageUtf16BE:
    return "UTF-16BE";
  case 28591:
    return "ISO-8859-1";
  case 20127:
    return "US-ASCII";
  default:
    return "CP" + std::to_string(codePage);
  }
}

} // namespace

class TZUTXMLTextReader::Impl {
public:
  Impl(TStream& stream, const TZUTXMLReaderSettings& settings)
      : stream_(stream), settings_(settings) {}
  ~Impl() {
    if (parser_)
      XML_ParserFree(parser_);
  }

  bool Read();
  const ReaderNode& Current() const { return current_; }

private:
  void Start();
  size_t ReadChunk();
  void CreateParser(const char* encoding);
  void Feed(const char* data, size_t size, bool final);
  void OnParseError();
  bool RestartAfterRoot();
  void FlushText();
  void Push(ReaderNode node);
  void Where(int& line, int& position) const;
  void Fail(std::u16string_view resource, std::initializer_list<zut::FormatArg> args);
  EZUTXMLException MakeError(std::u16string_view resource,
                             std::initializer_list<zut::FormatArg> args, int line,
                             int position) const;
  EZUTXMLException MapError(XML_Error code);

  // What the parser saw around the current position, in the input's encoding.
  int UnitAt(const char* context, int offset, int size, int index) const;
  bool CharAt(const char* context, int offset, int size, char32_t& c) const;

  // expat callbacks
  static void XMLCALL OnStartElement(void* data, const XML_Char* name, const XML_Char** atts);
  static void XMLCALL OnEndElement(void* data, const XML_Char* name);
  static void XMLCALL OnCharacters(void* data, const XML_Char* s, int len);
  static void XMLCALL OnStartCdata(void* data);
  static void XMLCALL OnEndCdata(void* data);
  static void XMLCALL OnComment(void* data, const XML_Char* text);
  static void XMLCALL OnProcessingInstruction(void* data, const XML_Char* target,
                                              const XML_Char* text);
  static void XMLCALL OnXmlDecl(void* data, const XML_Char* version, const XML_Char* encoding,
                                int standalone);
  static void XMLCALL OnStartDoctype(void* data, const XML_Char* name, const XML_Char*,
                                     const XML_Char*, int);
  static void XMLCALL OnDefault(void* data, const XML_Char* s, int len);
  static void XMLCALL OnEntityDecl(void* data, const XML_Char* name, int isParameterEntity,
                                   const XML_Char* value, int valueLength, const XML_Char* base,
                                   const XML_Char* systemId, const XML_Char* publicId,
                                   const XML_Char* notationName);
  bool TagHasEntityReference() const;
  static void XMLCALL OnSkippedEntity(void* data, const XML_Char* name, int isParameterEntity);
  static int XMLCALL OnUnknownEncoding(void* data, const XML_Char* name, XML_Encoding* info);
  static int XMLCALL ConvertDoubleByte(void* data, const char* bytes);

  struct OpenElement {
    std::u16string name;
    int line;
    int position;
    bool preserve; // inside an xml:space="preserve" scope
  };

  TStream& stream_;
  TZUTXMLReaderSettings settings_;
  XML_Parser parser_ = nullptr;
  std::vector<char> chunk_;
  std::deque<ReaderNode> queue_;
  ReaderNode current_;
  std::optional<EZUTXMLException> error_;
  bool finished_ = false;

  std::string text_; // the text piece being collected, UTF-8 as expat delivers it
  bool textOpen_ = false;
  bool inCdata_ = false;
  int textLine_ = 0;
  int textPosition_ = 0;
  std::vector<OpenElement> open_;
  bool rootSeen_ = false;
  bool entitiesDeclared_ = false; // the document type declared general entities

  // The input's encoding, for reading the context of errors and for restarting after a
  // top-level element in fragment conformance.
  int unitWidth_ = 1;
  bool bigEndian_ = false;
  bool utf8_ = true;
  // A code page's byte map as expat takes it: a character, -1 for none, -2 for the first of
  // two bytes, which doubleByteCodePage_ decodes (0 for a single-byte code page).
  std::optional<std::array<int, 256>> byteMap_;
  unsigned doubleByteCodePage_ = 0;
  std::unordered_map<uint16_t, int> doubleBytes_; // decoded pairs, first byte high
  std::string encodingName_;
  // The stream position where the current parser began, and its place in the document.
  int64_t parserStart_ = 0;
  int lineBase_ = 0;
  int positionBase_ = 0;
};

bool TZUTXMLTextReader::Impl::Read() {
  for (;;) {
    if (!queue_.empty()) {
      current_ = std::move(queue_.front());
      queue_.pop_front();
      return true;
    }
    if (error_) {
      EZUTXMLException error = std::move(*error_);
      error_.reset();
      current_ = {};
      throw error;
    }
    if (finished_) {
      current_ = {};
      return false;
    }
    if (!parser_) {
      Start();
      continue;
    }
    size_t size = ReadChunk();
    Feed(chunk_.data(), size, size == 0);
  }
}

size_t TZUTXMLTextReader::Impl::ReadChunk() {
  chunk_.resize(ChunkSize);
  size_t got = 0;
  while (got < chunk_.size()) {
    size_t n = stream_.Read(chunk_.data() + got, chunk_.size() - got);
    if (n == 0)
      break;
    got += n;
  }
  return got;
}

void TZUTXMLTextReader::Impl::Start() {
  parserStart_ = stream_.Position();
  size_t size = ReadChunk();
  const auto* b = reinterpret_cast<const unsigned char*>(chunk_.data());
  std::string encoding;
  if (settings_.CodePage) {
    encoding = ExpatEncodingName(*settings_.CodePage);
  } else {
    if (size >= 4) {
      uint32_t head = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
      if (head == 0x4C6FA794) { // "<?xm" in EBCDIC
        error_.emplace(u"UnknownEncoding: ebcdic", u"UnknownEncoding: ebcdic");
        finished_ = true;
        return;
      }
      switch (head) {
      case 0x0000FEFF:
      case 0xFFFE0000:
      case 0x0000FFFE:
      case 0xFEFF0000:
      case 0x0000003C:
      case 0x3C000000:
      case 0x00003C00:
      case 0x003C0000:
        error_.emplace(u"Not implemented", u"Not implemented");
        finished_ = true;
        return;
      }
    }
    if (size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == '<' && b[1] == 0)))
      encoding = "UTF-16LE";
    else if (size >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0 && b[1] == '<')))
      encoding = "UTF-16BE";
    else if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
      encoding = "UTF-8";
  }
  CreateParser(encoding.empty() ? nullptr : encoding.c_str());
  Feed(chunk_.data(), size, size == 0);
}

void TZUTXMLTextReader::Impl::CreateParser(const char* encoding) {
  parser_ = XML_ParserCreate(encoding);
  if (!parser_)
    throw std::bad_alloc();
  encodingName_ = encoding ? encoding : "";
  std::string lower = LowerAscii(encodingName_);
  unitWidth_ = lower.starts_with("utf-16") ? 2 : 1;
  bigEndian_ = lower == "utf-16be";
  utf8_ = lower.empty() || lower == "utf-8";
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, OnStartElement, OnEndElement);
  XML_SetCharacterDataHandler(parser_, OnCharacters);
  XML_SetCdataSectionHandler(parser_, OnStartCdata, OnEndCdata);
  XML_SetCommentHandler(parser_, OnComment);
  XML_SetProcessingInstructionHandler(parser_, OnProcessingInstruction);
  XML_SetXmlDeclHandler(parser_, OnXmlDecl);
  XML_SetStartDoctypeDeclHandler(parser_, OnStartDoctype);
  // A default handler keeps expat from expanding entities declared in a document type:
  // their references arrive here and are refused.
  XML_SetDefaultHandler(parser_, OnDefault);
  XML_SetSkippedEntityHandler(parser_, OnSkippedEntity);
  XML_SetEntityDeclHandler(parser_, OnEntityDecl);
  XML_SetUnknownEncodingHandler(parser_, OnUnknownEncoding, this);
  XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
}

void TZUTXMLTextReader::Impl::Feed(const char* data, size_t size, bool final) {
  if (XML_Parse(parser_, data, static_cast<int>(size), final) == XML_STATUS_ERROR) {
    OnParseError();
    return;
  }
  if (final) {
    FlushText();
    finished_ = true;
  }
}

void TZUTXMLTextReader::Impl::OnParseError() {
  // A text piece that the error cut short is not delivered.
  text_.clear();
  textOpen_ = false;
  XML_Error code = XML_GetErrorCode(parser_);
  if (code == XML_ERROR_ABORTED && error_) {
    finished_ = true;
    return;
  }
  if (settings_.Conformance == xcFragment && code == XML_ERROR_JUNK_AFTER_DOC_ELEMENT &&
      RestartAfterRoot())
    return;
  error_.emplace(MapError(code));
  finished_ = true;
}

// In fragment conformance another top-level element (or comment or processing instruction)
// after the first one starts a new parse at that place, in the same encoding.
bool TZUTXMLTextReader::Impl::RestartAfterRoot() {
  int offset = 0, size = 0;
  const char* context = XML_GetInputContext(parser_, &offset, &size);
  if (!context || UnitAt(context, offset, size, 0) != '<')
    return false;
  int next = UnitAt(context, offset, size, 1);
  bool comment = next == '!' && UnitAt(context, offset, size, 2) == '-';
  bool declaration = next == '?' && UnitAt(context, offset, size, 2) == 'x' &&
                     UnitAt(context, offset, size, 3) == 'm' &&
                     UnitAt(context, offset, size, 4) == 'l' &&
                     zut::xml::IsXmlWhitespace(UnitAt(context, offset, size, 5));
  char32_t c = 0;
  bool element = CharAt(context, offset + unitWidth_, size, c) && zut::xml::IsNameStartChar(c);
  if (!(comment || element || (next == '?' && !declaration)))
    return false;
  int64_t index = XML_GetCurrentByteIndex(parser_);
  int line, position;
  Where(line, position);
  // A declared code page's name reaches the unknown-encoding handler again.
  std::string encoding = encodingName_.empty() ? "UTF-8" : encodingName_;
  XML_ParserFree(parser_);
  parser_ = nullptr;
  parserStart_ += index;
  stream_.SetPosition(parserStart_);
  lineBase_ = line - 1;
  positionBase_ = position - 1;
  open_.clear();
  CreateParser(encoding.c_str());
  return true;
}

void TZUTXMLTextReader::Impl::Where(int& line, int& position) const {
  auto rawLine = static_cast<int>(XML_GetCurrentLineNumber(parser_));
  auto rawColumn = static_cast<int>(XML_GetCurrentColumnNumber(parser_));
  line = rawLine + lineBase_;
  position = rawColumn + 1 + (rawLine == 1 ? positionBase_ : 0);
}

EZUTXMLException TZUTXMLTextReader::Impl::MakeError(std::u16string_view resource,
                                                    std::initializer_list<zut::FormatArg> args,
                                                    int line, int position) const {
  std::u16string text = zut::Format(resource, args);
  return EZUTXMLException(zut::Format(u"%s Line %d, position %d", {text, line, position}),
                          std::u16string(resource), line, position);
}

void TZUTXMLTextReader::Impl::Fail(std::u16string_view resource,
                                   std::initializer_list<zut::FormatArg> args) {
  if (error_)
    return;
  int line, position;
  Where(line, position);
  error_.emplace(MakeError(resource, args, line, position));
  XML_StopParser(parser_, XML_FALSE);
}

void TZUTXMLTextReader::Impl::Push(ReaderNode node) {
  queue_.push_back(std::move(node));
}

void TZUTXMLTextReader::Impl::FlushText() {
  if (!textOpen_)
    return;
  textOpen_ = false;
  TZUTXMLNodeType type = xntText;
  if (inCdata_)
    type = xntCDATA;
  else if (IsAllWhitespace(text_))
    type = !open_.empty() && open_.back().preserve ? xntSignificantWhitespace : xntWhitespace;
  if (type == xntWhitespace && settings_.IgnoreWhitespace) {
    text_.clear();
    return;
  }
  ReaderNode node;
  node.type = type;
  node.value = platform::Utf8ToUtf16(text_);
  node.line = textLine_;
  node.position = textPosition_;
  text_.clear();
  Push(std::move(node));
}

void XMLCALL TZUTXMLTextReader::Impl::OnStartElement(void* data, const XML_Char* name,
                                                     const XML_Char** atts) {
  auto* self = static_cast<Impl*>(data);
  if (self->error_)
    return;
  self->FlushText();
  if (self->settings_.MaxDepth > 0 &&
      self->open_.size() >= static_cast<size_t>(self->settings_.MaxDepth)) {
    self->Fail(u"The input document has exceeded a limit set by %s.", {u"MaxDepth"});
    return;
  }
  ReaderNode node;
  node.type = xntElement;
  node.name = U16(name);
  self->Where(node.line, node.position);
  ++node.position; // the name, after "<"
  if (self->entitiesDeclared_ && atts[0] && self->TagHasEntityReference()) {
    self->Fail(u"Entity references are not implemented", {});
    return;
  }
  bool preserve = !self->open_.empty() && self->open_.back().preserve;
  for (size_t i = 0; atts[i]; i += 2) {
    if (std::strcmp(atts[i], "xml:space") == 0) {
      if (std::strcmp(atts[i + 1], "preserve") == 0) {
        preserve = true;
      } else if (std::strcmp(atts[i + 1], "default") == 0) {
        preserve = false;
      } else {
        self->Fail(u"'%s' is an invalid xml:space value.", {U16(atts[i + 1])});
        return;
      }
    }
    node.attributes.push_back({U16(atts[i]), U16(atts[i + 1])});
  }
  self->open_.push_back({node.name, node.line, node.position, preserve});
  self->rootSeen_ = true;
  self->Push(std::move(node));
}

void XMLCALL TZUTXMLTextReader::Impl::OnEndElement(void* data, const XML_Char* name) {
  auto* self = static_cast<Impl*>(data);
  if (self->error_)
    return;
  self->FlushText();
  // expat reports no bytes for the end of an element written as <name/>; its start is still
  // the last node queued, as both come from the same tag.
  if (XML_GetCurrentByteCount(self->parser_) == 0 && !self->queue_.empty() &&
      self->queue_.back().type == xntElement) {
    self->queue_.back().empty = true;
  } else {
    ReaderNode node;
    node.type = xntEndElement;
    node.name = U16(name);
    self->Where(node.line, node.position);
    self->Push(std::move(node));
  }
  if (!self->open_.empty())
    self->open_.pop_back();
}

void XMLCALL TZUTXMLTextReader::Impl::OnCharacters(void* data, const XML_Char* s, int len) {
  auto* self = static_cast<Impl*>(data);
  if (self->error_)
    return;
  if (!self->textOpen_) {
    self->textOpen_ = true;
    self->Where(self->textLine_, self->textPosition_);
  }
  self->text_.append(s, static_cast<size_t>(len));
}

void XMLCALL TZUTXMLTextReader::Impl::OnStartCdata(void* data) {
  auto* self = static_cast<Impl*>(data);
  if (self->error_)
    return;
  self->FlushText();
  self->inCdata_ = true;
  self->textOpen_ = true; // an empty section is still a (empty) piece
  self->Where(self->textLine_, self->textPosition_);
}

void XMLCALL TZUTXMLTextReader::Impl::OnEndCdata(void* data) {
  auto* self = static_cast<Impl*>(data);
  if (self->error_)
    return;
  self->FlushText();
  self->inCdata_ = false;
}

void XMLCALL TZUTXMLTextReader::Impl::OnComment(void* data, const XML_Char* text) {
  auto* self = static_cast<Impl*>(data);
  if (self->error_)
    return;
  self->FlushText();
  if (self->settings_.IgnoreComments)
    return;
  ReaderNode node;
  node.type = xntComment;
  node.value = U16(text);
  self->Where(node.line, node.position);
  self->Push(std::move(node));
}

void XMLCALL TZUTXMLTextReader::Impl::OnProcessingInstruction(void* data, const XML_Char* target,
                                                              const XML_Char* text) {
  auto* self = static_cast<Impl*>(data);
  if (self->error_)
    return;
  self->FlushText();
  if (self->settings_.IgnoreProcessingInstructions)
    return;
  ReaderNode node;
  node.type = xntProcessingInstruction;
  node.name = U16(target);
  node.value = U16(text);
  self->Where(node.line, node.position);
  self->Push(std::move(node));
}

void XMLCALL TZUTXMLTextReader::Impl::OnXmlDecl(void* data, const XML_Char* version,
                                                const XML_Char* encoding, int) {
  auto* self = static_cast<Impl*>(data);
  if (self->error_)
    return;
  if (version && std::strcmp(version, "1.0") != 0) {
    self->Fail(u"Version number '%s' is invalid.", {U16(version)});
    return;
  }
  if (encoding && self->unitWidth_ == 1 && self->encodingName_.empty()) {
    // The declaration chose the encoding: remember it for error texts and restarts.
    self->encodingName_ = encoding;
    std::string lower = LowerAscii(encoding);
    self->utf8_ = lower == "utf-8";
  }
  ReaderNode node;
  node.type = xntXmlDeclaration;
  node.name = u"xml";
  self->Where(node.line, node.position);
  self->Push(std::move(node));
}

void XMLCALL TZUTXMLTextReader::Impl::OnStartDoctype(void* data, const XML_Char* name,
                                                     const XML_Char*, const XML_Char*, int) {
  auto* self = static_cast<Impl*>(data);
  if (self->error_)
    return;
  ReaderNode node;
  node.type = xntDocumentType;
  node.name = U16(name);
  self->Where(node.line, node.position);
  self->Push(std::move(node));
}

void XMLCALL TZUTXMLTextReader::Impl::OnDefault(void* data, const XML_Char* s, int len) {
  auto* self = static_cast<Impl*>(data);
  if (self->error_)
    return;
  if (!self->open_.empty() && len > 1 && s[0] == '&')
    self->Fail(u"Entity references are not implemented", {});
}

void XMLCALL TZUTXMLTextReader::Impl::OnEntityDecl(void* data, const XML_Char*,
                                                   int isParameterEntity, const XML_Char*, int,
                                                   const XML_Char*, const XML_Char*,
                                                   const XML_Char*, const XML_Char*) {
  if (!isParameterEntity)
    static_cast<Impl*>(data)->entitiesDeclared_ = true;
}

// expat expands declared entities in attribute values without telling; the raw start tag
// shows whether a value used one.
bool TZUTXMLTextReader::Impl::TagHasEntityReference() const {
  int offset = 0, size = 0;
  const char* context = XML_GetInputContext(parser_, &offset, &size);
  if (!context)
    return false;
  int units = XML_GetCurrentByteCount(parser_) / unitWidth_;
  for (int i = 0; i < units; ++i) {
    if (UnitAt(context, offset, size, i) != '&' || UnitAt(context, offset, size, i + 1) == '#')
      continue;
    std::u16string name;
    for (int j = i + 1, u; j < units && (u = UnitAt(context, offset, size, j)) != ';'; ++j)
      name.push_back(static_cast<char16_t>(u));
    if (name != u"lt" && name != u"gt" && name != u"amp" && name != u"apos" && name != u"quot")
      return true;
  }
  return false;
}

void XMLCALL TZUTXMLTextReader::Impl::OnSkippedEntity(void* data, const XML_Char*,
                                                      int isParameterEntity) {
  auto* self = static_cast<Impl*>(data);
  if (!self->error_ && !isParameterEntity)
    self->Fail(u"Entity references are not implemented", {});
}

int XMLCALL TZUTXMLTextReader::Impl::OnUnknownEncoding(void* data, const XML_Char* name,
                                                       XML_Encoding* info) {
  auto* self = static_cast<Impl*>(data);
  unsigned codePage = CodePageFromName(name);
  const bool doubleByte = IsDoubleByteCodePage(codePage);
  if (!(doubleByte || IsSingleByteCodePage(codePage)) || !platform::IsCodePageSupported(codePage))
    return XML_STATUS_ERROR;
  std::array<int, 256> map{};
  for (int b = 0; b < 256; ++b) {
    std::u16string decoded;
    char byte = static_cast<char>(b);
    if (platform::MultiByteToUtf16(codePage, std::string_view(&byte, 1), decoded, true) &&
        decoded.size() == 1)
      map[b] = decoded[0];
    else if (doubleByte && b >= 0x80 && IsLeadByte(codePage, b))
      map[b] = -2;
    else
      map[b] = -1; // not a character of this code page
    if (b < 0x80 && map[b] != b)
      return XML_STATUS_ERROR; // expat needs ASCII where the markup is
  }
  std::copy(map.begin(), map.end(), info->map);
  info->data = doubleByte ? self : nullptr;
  info->convert = doubleByte ? ConvertDoubleByte : nullptr;
  info->release = nullptr;
  self->byteMap_ = map;
  self->doubleByteCodePage_ = doubleByte ? codePage : 0;
  self->utf8_ = false;
  return XML_STATUS_OK;
}

int XMLCALL TZUTXMLTextReader::Impl::ConvertDoubleByte(void* data, const char* bytes) {
  auto* self = static_cast<Impl*>(data);
  const auto key = static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                         static_cast<unsigned char>(bytes[1]));
  auto [entry, isNew] = self->doubleBytes_.try_emplace(key, 0);
  if (isNew)
    entry->second = DecodeDoubleByte(self->doubleByteCodePage_, bytes);
  return entry->second;
}

int TZUTXMLTextReader::Impl::UnitAt(const char* context, int offset, int size, int index) const {
  long at = offset + static_cast<long>(index) * unitWidth_;
  if (at < 0 || at + unitWidth_ > size)
    return -1;
  const auto* p = reinterpret_cast<const unsigned char*>(context + at);
  if (unitWidth_ == 1)
    return p[0];
  return bigEndian_ ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
}

bool TZUTXMLTextReader::Impl::CharAt(const char* context, int offset, int size, char32_t& c) const {
  int unit = UnitAt(context, offset, size, 0);
  if (unit < 0)
    return false;
  if (unitWidth_ == 2) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      int low = UnitAt(context, offset, size, 1);
      if (low < 0xDC00 || low > 0xDFFF)
        return false;
      c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
      return true;
    }
    c = static_cast<char32_t>(unit);
    return !(unit >= 0xDC00 && unit <= 0xDFFF);
  }
  if (byteMap_) {
    int mapped = (*byteMap_)[static_cast<size_t>(unit)];
    if (mapped == -2)
      mapped = offset + 2 <= size ? DecodeDoubleByte(doubleByteCodePage_, context + offset) : -1;
    c = static_cast<char32_t>(mapped);
    return mapped >= 0;
  }
  if (!utf8_ || unit < 0x80) {
    c = static_cast<char32_t>(unit);
    return true;
  }
  // One UTF-8 sequence, strictly.
  int length = unit >= 0xF0 ? 4 : unit >= 0xE0 ? 3 : unit >= 0xC0 ? 2 : 0;
  if (length == 0 || offset + length > size)
    return false;
  std::u16string decoded;
  if (!platform::TryUtf8ToUtf16(std::string_view(context + offset, size_t(length)), decoded) ||
      decoded.empty())
    return false;
  c = decoded[0];
  if (decoded.size() == 2)
    c = 0x10000 + ((char32_t(decoded[0]) - 0xD800) << 10) + (char32_t(decoded[1]) - 0xDC00);
  return true;
}

EZUTXMLException TZUTXMLTextReader::Impl::MapError(XML_Error code) {
  int line, position;
  Where(line, position);
  int offset = 0, size = 0;
  const char* context = XML_GetInputContext(parser_, &offset, &size);
  auto unit = [&](int index) { return context ? UnitAt(context, offset, size, index) : -1; };
  auto fail = [&](std::u16string_view resource, std::initializer_list<zut::FormatArg> args) {
    return MakeError(resource, args, line, position);
  };
  auto nameAt = [&](int index) {
    // A name in the context: what follows up to blank, "=", "/" or ">".
    std::u16string name;
    for (;; ++index) {
      int u = unit(index);
      if (u < 0 || u == '>' || u == '/' || u == '=' || zut::xml::IsXmlWhitespace(char32_t(u)))
        break;
      name.push_back(static_cast<char16_t>(u));
    }
    return name;
  };
  auto hex = [](char32_t c) { return u"0x" + zut::IntToHex(c, 2); };
  auto asText = [](char32_t c) {
    std::u16string s;
    if (c >= 0x10000) {
      s.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      s.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      s.push_back(static_cast<char16_t>(c));
    }
    return s;
  };
  bool xmlDeclaration = unit(0) == '<' && unit(1) == '?' && unit(2) == 'x' && unit(3) == 'm' &&
                        unit(4) == 'l' && zut::xml::IsXmlWhitespace(char32_t(unit(5)));

  switch (code) {
  case XML_ERROR_NO_ELEMENTS: {
    if (open_.empty())
      return fail(u"Root element is missing.", {});
    std::u16string names;
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
      names += (names.empty() ? u"" : u", ") + it->name;
    return fail(u"Unexpected end of file has occurred. The following elements are not closed: %s",
                {names});
  }
  case XML_ERROR_TAG_MISMATCH: {
    if (open_.empty())
      return fail(u"Unexpected end tag.", {});
    const OpenElement& start = open_.back();
    return fail(u"The '%s' start tag on line '%s' position '%s' does not match the end tag of "
                u"'%s'.",
                {start.name, zut::IntToStr(start.line), zut::IntToStr(start.position), nameAt(0)});
  }
  case XML_ERROR_DUPLICATE_ATTRIBUTE:
    return fail(u"%s is a duplicate attribute name", {nameAt(0)});
  case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
    if (xmlDeclaration)
      break;
    if (unit(0) == '<' && unit(1) == '/')
      return fail(u"Unexpected end tag.", {});
    if (unit(0) == '<' && unit(1) != '!' && unit(1) != '?')
      return fail(u"There are multiple root elements.", {});
    return fail(u"Data at the root level is invalid.", {});
  case XML_ERROR_BAD_CHAR_REF:
    return fail(u"Invalid value of a character entity reference.", {});
  case XML_ERROR_UNDEFINED_ENTITY:
    return fail(u"Entity references are not implemented", {});
  case XML_ERROR_UNCLOSED_CDATA_SECTION:
    return fail(u"Unexpected end of file while parsing %s has occurred.", {u"CDATA"});
  case XML_ERROR_UNCLOSED_TOKEN:
    if (unit(0) == '<' && unit(1) == '!' && unit(2) == '-' && unit(3) == '-')
      return fail(u"Unexpected end of file while parsing %s has occurred.", {u"Comment"});
    if (unit(0) == '<' && unit(1) != '/' && unit(1) != '!' && unit(1) != '?') {
      // An open start tag: a quote without its partner is an unclosed literal.
      int quote = 0;
      for (int i = 0, u; (u = unit(i)) >= 0; ++i)
        if ((u == '"' || u == '\'') && (quote == 0 || quote == u))
          quote = quote ? 0 : u;
      if (quote)
        return fail(u"There is an unclosed literal string.", {});
    }
    return fail(u"Unexpected end of file has occurred.", {});
  case XML_ERROR_PARTIAL_CHAR:
    return fail(u"Unexpected end of file has occurred.", {});
  case XML_ERROR_MISPLACED_XML_PI:
    break;
  case XML_ERROR_XML_DECL:
    return fail(u"Syntax for an XML declaration is invalid.", {});
  case XML_ERROR_SYNTAX:
    if (!rootSeen_)
      return fail(u"Data at the root level is invalid.", {});
    return fail(u"%s", {U16(XML_ErrorString(code))});
  case XML_ERROR_INVALID_TOKEN: {
    char32_t c = 0;
    if (!context || !CharAt(context, offset, size, c))
      return fail(u"Invalid character in the given encoding.", {});
    if (!zut::xml::IsXmlChar(c))
      return fail(u"'%s', hexadecimal value %s, is an invalid character.", {asText(c), hex(c)});
    if (unit(-2) == ']' && unit(-1) == ']' && c == '>')
      return fail(u"']]&gt;' is not allowed in character data.", {});
    if (unit(-2) == '-' && unit(-1) == '-')
      return fail(u"An XML comment cannot contain '--', and '-' cannot be the last character.", {});
    // A character reference that is not digits up to ";".
    auto isHexDigit = [](int u) {
      return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    };
    int back = -1;
    while (isHexDigit(unit(back)))
      --back;
    if (unit(back) == 'x' && unit(back - 1) == '#' && unit(back - 2) == '&')
      return fail(u"Invalid syntax for a hexadecimal numeric entity reference.", {});
    if (unit(back) == '#' && unit(back - 1) == '&')
      return fail(u"Invalid syntax for a decimal numeric entity reference.", {});
    if (unit(-1) == '<' && c == '/' && rootSeen_ && open_.empty())
      return fail(u"Unexpected end tag.", {});
    if (unit(-1) == '<' || (unit(-2) == '<' && unit(-1) == '/'))
      return fail(u"Name cannot begin with the '%s' character, hexadecimal value %s.",
                  {asText(c), hex(c)});
    // Inside a tag, right after part of a name: the character cannot continue the name.
    bool inTag = false;
    for (int i = -1;; --i) {
      int u = unit(i);
      if (u < 0 || u == '>')
        break;
      if (u == '<') {
        inTag = unit(i + 1) != '!' && unit(i + 1) != '?';
        break;
      }
    }
    int previous = unit(-1);
    if (inTag && previous >= 0 && (previous >= 0x80 || zut::xml::IsNameChar(char32_t(previous))) &&
        !zut::xml::IsXmlWhitespace(c) && c != '=' && c != '/' && c != '>')
      return fail(u"The '%s' character, hexadecimal value %s, cannot be included in a name.",
                  {asText(c), hex(c)});
    if (!rootSeen_ && !inTag)
      return fail(u"Data at the root level is invalid.", {});
    return fail(u"%s", {U16(XML_ErrorString(code))});
  }
  case XML_ERROR_ABORTED:
    if (error_)
      return *error_;
    break;
  default:
    return fail(u"%s", {U16(XML_ErrorString(code))});
  }
  if (code == XML_ERROR_MISPLACED_XML_PI || xmlDeclaration)
    return fail(u"Unexpected XML declaration. The XML declaration must be the first node in the "
                u"document, and no white space characters are allowed to appear before it.",
                {});
  return fail(u"%s", {U16(XML_ErrorString(code))});
}

// --- TZUTXMLTextReader -------------------------------------------------------------------

TZUTXMLTextReader::TZUTXMLTextReader(TStream* input, const TZUTXMLReaderSettings& settings) {
  if (!input)
    throw EZUTXMLArgumentNullException(u"input", u"input");
  impl_ = std::make_unique<Impl>(*input, settings);
}

TZUTXMLTextReader::~TZUTXMLTextReader() = default;

bool TZUTXMLTextReader::Read() {
  return impl_->Read();
}

TZUTXMLNodeType TZUTXMLTextReader::NodeType() const {
  return impl_->Current().type;
}
const std::u16string& TZUTXMLTextReader::Name() const {
  return impl_->Current().name;
}
const std::u16string& TZUTXMLTextReader::Value() const {
  return impl_->Current().value;
}
bool TZUTXMLTextReader::IsEmptyElement() const {
  return impl_->Current().empty;
}
int TZUTXMLTextReader::AttributeCount() const {
  return static_cast<int>(impl_->Current().attributes.size());
}
const std::u16string& TZUTXMLTextReader::AttributeName(int index) const {
  return impl_->Current().attributes.at(static_cast<size_t>(index)).name;
}
const std::u16string& TZUTXMLTextReader::AttributeValue(int index) const {
  return impl_->Current().attributes.at(static_cast<size_t>(index)).value;
}
int TZUTXMLTextReader::LineNumber() const {
  return impl_->Current().line;
}
int TZUTXMLTextReader::LinePosition() const {
  return impl_->Current().position;
}
