// Reads RTF with an explicit stack of group states, so that deep nesting costs memory in
// proportion to the input and never the call stack.
#include "platform/host/rtf_reader.h"

#include "platform/text.h"

#include <algorithm>
#include <limits>
#include <map>

namespace platform::host {
namespace {

// Groups nested deeper than this share the state of the deepest one; no document needs as
// many, and a hostile one must not make each brace cost a state.
constexpr size_t maxGroupDepth = 256;
constexpr int maxHalfPoints = 3276; // the largest size the system control accepts (1638 pt)

enum class Destination { Text, FontTable, ColorTable, FieldInstruction, Skip };

struct GroupState {
  Destination destination = Destination::Text;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 24;
  int colorIndex = -1; // -1: the viewer's own colour
  int font = -1;       // -1: none chosen
  int unicodeSkip = 1;
  std::u16string link; // the target of the hyperlink field the group is in
};

struct Font {
  std::u16string name;
  unsigned codePage = 0; // 0: the document's
};

// The Windows code page of a font charset; 0 for the document's own.
unsigned CharsetCodePage(int charset) {
  switch (charset) {
  case 0:
    return 1252;
  case 128:
    return 932;
  case 129:
    return 949;
  case 134:
    return 936;
  case 136:
    return 950;
  case 161:
    return 1253;
  case 162:
    return 1254;
  case 163:
    return 1258;
  case 177:
    return 1255;
  case 178:
    return 1256;
  case 186:
    return 1257;
  case 204:
    return 1251;
  case 222:
    return 874;
  case 238:
    return 1250;
  case 255:
    return 437;
  default:
    return 0;
  }
}

// Destinations that hold no text of the document.
constexpr std::string_view skippedDestinations[] = {
    "stylesheet",   "info",      "pict",     "object",    "header",
    "headerl",      "headerr",   "headerf",  "footer",    "footerl",
    "footerr",      "footerf",   "footnote", "listtable", "listoverridetable",
    "revtbl",       "rsidtbl",   "xmlnstbl", "themedata", "colorschememapping",
    "latentstyles", "datastore", "filetbl",  "generator", "nonshppict",
    "txe",          "xe",        "tc",       "bkmkstart", "bkmkend",
    "pgdsctbl",     "fchars",    "lchars",
};

constexpr std::string_view underlineWords[] = {
    "ul",         "uld",       "uldash",     "uldashd", "uldashdd", "uldb",
    "ulhwave",    "ulldash",   "ulth",       "ulthd",   "ulthdash", "ulthdashd",
    "ulthdashdd", "ulthldash", "ululdbwave", "ulw",     "ulwave",
};

struct Symbol {
  std::string_view word;
  char16_t character;
};

constexpr Symbol symbols[] = {
    {"emdash", 0x2014},    {"endash", 0x2013},    {"emspace", 0x2003}, {"enspace", 0x2002},
    {"qmspace", 0x2005},   {"bullet", 0x2022},    {"lquote", 0x2018},  {"rquote", 0x2019},
    {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D},     {"zwnj", 0x200C},
    {"ltrmark", 0x200E},   {"rtlmark", 0x200F},   {"tab", u'\t'},      {"cell", u'\t'},
    {"line", u'\v'},
};

template <size_t N> bool IsOneOf(std::string_view word, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The target of a field instruction `HYPERLINK [switches] "target"`; empty for other fields.
std::u16string HyperlinkTarget(std::u16string_view instruction) {
  std::vector<std::u16string> tokens;
  for (size_t i = 0; i < instruction.size();) {
    if (instruction[i] == u' ' || instruction[i] == u'\t') {
      ++i;
    } else if (instruction[i] == u'"') {
      const size_t end = std::min(instruction.find(u'"', i + 1), instruction.size());
      tokens.emplace_back(instruction.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < instruction.size() && instruction[end] != u' ' && instruction[end] != u'\t')
        ++end;
      tokens.emplace_back(instruction.substr(i, end - i));
      i = end;
    }
  }
  if (tokens.empty() || !SameTextIgnoringCase(tokens[0], u"HYPERLINK"))
    return {};
  for (size_t i = 1; i < tokens.size(); ++i) {
    // Switches; \l (a bookmark), \o (a tip) and \t (a frame) take an argument.
    if (tokens[i].size() == 2 && tokens[i][0] == u'\\') {
      if (tokens[i][1] == u'l' || tokens[i][1] == u'o' || tokens[i][1] == u't')
        ++i;
      continue;
    }
    return tokens[i];
  }
  return {};
}

class Reader {
public:
  Reader(std::string_view bytes, unsigned ansiCodePage) : in_(bytes), codePage_(ansiCodePage) {}

  RtfDocument Run() {
    groups_.emplace_back();
    // The opening brace of "{\rtf" is the document's group.
    pos_ = 1;
    while (pos_ < in_.size() && !done_)
      Step();
    Flush();
    if (!paragraph_.Runs.empty())
      document_.Paragraphs.push_back(std::move(paragraph_));
    return std::move(document_);
  }

private:
  std::string_view in_;
  size_t pos_ = 0;
  bool done_ = false;
  unsigned codePage_;
  int defaultFont_ = -1;
  std::vector<GroupState> groups_;
  size_t overflow_ = 0; // groups opened beyond maxGroupDepth and not closed yet
  // Characters still to drop after \uN: the fallback for readers that lack Unicode.
  int skip_ = 0;

  std::map<int, Font> fonts_;
  int fontEntry_ = -1;   // the font table entry being read
  std::string fontName_; // its name's bytes so far
  std::vector<std::optional<uint32_t>> colors_;
  uint32_t red_ = 0, green_ = 0, blue_ = 0;
  bool colorSet_ = false;

  std::string fieldInstruction_; // the instruction of the field being read
  std::string pendingBytes_;     // text bytes not decoded yet
  std::u16string pendingText_;
  RtfDocument document_;
  RtfParagraph paragraph_;

  GroupState& State() { return groups_.back(); }

  unsigned FontCodePage(int font) const {
    auto it = fonts_.find(font);
    if (it != fonts_.end() && it->second.codePage != 0)
      return it->second.codePage;
    return codePage_;
  }

  std::u16string Decode(std::string_view bytes, unsigned codePage) const {
    std::u16string text;
    if (MultiByteToUtf16(codePage, bytes, text) || MultiByteToUtf16(1252, bytes, text))
      return text;
    return Utf8ToUtf16(bytes);
  }

  // Decodes the bytes of text collected so far, with the code page of the font they were
  // written in (they all were: any change of format flushes them first).
  void FlushBytes() {
    if (pendingBytes_.empty())
      return;
    pendingText_ += Decode(pendingBytes_, FontCodePage(State().font));
    pendingBytes_.clear();
  }

  void Flush() {
    FlushBytes();
    if (pendingText_.empty())
      return;
    RtfCharFormat format;
    const GroupState& s = State();
    format.Bold = s.bold;
    format.Italic = s.italic;
    format.Underline = s.underline;
    format.SizeHalfPoints = s.halfPoints;
    if (s.colorIndex >= 0 && static_cast<size_t>(s.colorIndex) < colors_.size())
      format.Color = colors_[s.colorIndex];
    if (auto it = fonts_.find(s.font); it != fonts_.end())
      format.Font = it->second.name;
    format.Link = s.link;
    if (!paragraph_.Runs.empty() && paragraph_.Runs.back().Format == format)
      paragraph_.Runs.back().Text += pendingText_;
    else
      paragraph_.Runs.push_back({std::move(format), std::move(pendingText_)});
    pendingText_.clear();
  }

  void EndParagraph() {
    Flush();
    document_.Paragraphs.push_back(std::move(paragraph_));
    paragraph_ = {};
  }

  void AddCharacter(char16_t c) {
    FlushBytes();
    pendingText_ += c;
  }

  // A byte of text in the current destination.
  void AddByte(char byte) {
    switch (State().destination) {
    case Destination::Text:
      pendingBytes_ += byte;
      break;
    case Destination::FontTable:
      if (byte == ';')
        EndFontEntry();
      else
        fontName_ += byte;
      break;
    case Destination::ColorTable:
      if (byte == ';') {
        colors_.push_back(colorSet_ ? std::optional<uint32_t>(red_ << 16 | green_ << 8 | blue_)
                                    : std::nullopt);
        red_ = green_ = blue_ = 0;
        colorSet_ = false;
      }
      break;
    case Destination::FieldInstruction:
      fieldInstruction_ += byte;
      break;
    case Destination::Skip:
      break;
    }
  }

  void EndFontEntry() {
    if (fontEntry_ >= 0) {
      Font& font = fonts_[fontEntry_];
      font.name = Decode(fontName_, font.codePage != 0 ? font.codePage : codePage_);
      while (!font.name.empty() && font.name.back() == u' ')
        font.name.pop_back();
    }
    fontName_.clear();
  }

  void OpenGroup() {
    Flush();
    skip_ = 0;
    if (groups_.size() >= maxGroupDepth) {
      ++overflow_;
      return;
    }
    groups_.push_back(groups_.back());
  }

  void CloseGroup() {
    Flush();
    skip_ = 0;
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    if (groups_.size() == 1) {
      done_ = true; // the document's own group
      return;
    }
    const Destination closed = State().destination;
    groups_.pop_back();
    // The field's result groups come after its instruction and take its link.
    if (closed == Destination::FieldInstruction)
      State().link = HyperlinkTarget(Decode(fieldInstruction_, codePage_));
    // A font entry written as a group may lack its ";".
    if (closed == Destination::FontTable && State().destination == Destination::FontTable &&
        !fontName_.empty())
      EndFontEntry();
  }

  void Step() {
    const char c = in_[pos_++];
    switch (c) {
    case '{':
      OpenGroup();
      return;
    case '}':
      CloseGroup();
      return;
    case '\\':
      Control();
      return;
    case '\r':
    case '\n':
      return;
    default:
      if (skip_ > 0) {
        --skip_;
        return;
      }
      if (c == '\t' && State().destination == Destination::Text)
        AddCharacter(u'\t');
      else
        AddByte(c);
    }
  }

  void Control() {
    if (pos_ >= in_.size())
      return;
    const char c = in_[pos_];
    if (!IsLetter(c)) {
      ++pos_;
      Symbol(c);
      return;
    }
    const size_t start = pos_;
    while (pos_ < in_.size() && IsLetter(in_[pos_]) && pos_ - start < 32)
      ++pos_;
    const std::string_view word = in_.substr(start, pos_ - start);
    bool hasParameter = false;
    bool negative = false;
    int64_t parameter = 0;
    if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && IsDigit(in_[pos_])) {
      hasParameter = true;
      if (parameter < 100'000'000'000)
        parameter = parameter * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    if (negative)
      parameter = -parameter;
    if (pos_ < in_.size() && in_[pos_] == ' ')
      ++pos_;
    const int value = static_cast<int>(std::clamp<int64_t>(
        parameter, -std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()));
    Word(word, hasParameter, value);
  }

  void Symbol(char c) {
    if (c == '\'') {
      if (pos_ + 2 <= in_.size() && HexDigitValue(in_[pos_]) >= 0 &&
          HexDigitValue(in_[pos_ + 1]) >= 0) {
        const char byte =
            static_cast<char>(HexDigitValue(in_[pos_]) * 16 + HexDigitValue(in_[pos_ + 1]));
        pos_ += 2;
        if (skip_ > 0)
          --skip_;
        else
          AddByte(byte);
      } else if (pos_ < in_.size() && HexDigitValue(in_[pos_]) >= 0) {
        ++pos_; // half an escape: no byte
      }
      return;
    }
    if (skip_ > 0) {
      --skip_;
      return;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}':
      AddByte(c);
      break;
    case '*':
      Flush();
      State().destination = Destination::Skip;
      break;
    case '~':
      Text(u'\x00A0');
      break;
    case '_':
      Text(u'\x2011');
      break;
    case '\r':
    case '\n':
      Word("par", false, 0);
      break;
    case '\t':
      Text(u'\t');
      break;
    default: // \- (optional hyphen), \| and the like: nothing to show
      break;
    }
  }

  void Text(char16_t c) {
    if (State().destination == Destination::Text)
      AddCharacter(c);
  }

  // Changes the character format: text so far keeps the format it was written in.
  GroupState& Format() {
    Flush();
    return State();
  }

  void Word(std::string_view word, bool hasParameter, int value) {
    if (word == "bin") {
      // Binary data: the parameter counts bytes that are no RTF at all.
      pos_ += std::min<size_t>(hasParameter && value > 0 ? value : 0, in_.size() - pos_);
      return;
    }
    if (skip_ > 0) {
      --skip_;
      return;
    }
    GroupState& s = State();
    if (word == "u" && hasParameter) {
      Text(static_cast<char16_t>(value < 0 ? value + 65536 : value));
      skip_ = s.unicodeSkip;
    } else if (word == "uc" && hasParameter) {
      s.unicodeSkip = std::max(value, 0);
    } else if (word == "par" || word == "row" || word == "page") {
      if (s.destination == Destination::Text)
        EndParagraph();
    } else if (word == "fldinst") {
      // Read even after "\*": it is how writers mark it.
      Format().destination = Destination::FieldInstruction;
      fieldInstruction_.clear();
    } else if (word == "fonttbl") {
      Format().destination = Destination::FontTable;
    } else if (word == "colortbl") {
      Format().destination = Destination::ColorTable;
    } else if (IsOneOf(word, skippedDestinations)) {
      Format().destination = Destination::Skip;
    } else if (s.destination == Destination::FontTable) {
      FontTableWord(word, value);
    } else if (s.destination == Destination::ColorTable) {
      if (word == "red" || word == "green" || word == "blue") {
        uint32_t& component = word == "red" ? red_ : word == "green" ? green_ : blue_;
        component = static_cast<uint32_t>(std::clamp(value, 0, 255));
        colorSet_ = true;
      }
    } else if (s.destination == Destination::Text) {
      TextWord(word, hasParameter, value);
    }
  }

  void FontTableWord(std::string_view word, int value) {
    if (word == "f") {
      if (!fontName_.empty())
        EndFontEntry();
      fontEntry_ = value;
      fonts_[value];
    } else if (word == "fcharset" && fontEntry_ >= 0) {
      if (unsigned codePage = CharsetCodePage(value); codePage != 0)
        fonts_[fontEntry_].codePage = codePage;
    } else if (word == "cpg" && fontEntry_ >= 0) {
      if (IsCodePageSupported(static_cast<unsigned>(value)))
        fonts_[fontEntry_].codePage = static_cast<unsigned>(value);
    }
  }

  void TextWord(std::string_view word, bool hasParameter, int value) {
    const bool on = !hasParameter || value != 0;
    for (const auto& symbol : symbols) {
      if (symbol.word == word) {
        AddCharacter(symbol.character);
        return;
      }
    }
    if (word == "b") {
      Format().bold = on;
    } else if (word == "i") {
      Format().italic = on;
    } else if (IsOneOf(word, underlineWords)) {
      Format().underline = on;
    } else if (word == "ulnone") {
      Format().underline = false;
    } else if (word == "fs") {
      Format().halfPoints = hasParameter && value > 0 ? std::min(value, maxHalfPoints) : 24;
    } else if (word == "cf") {
      Format().colorIndex = value;
    } else if (word == "f") {
      Format().font = value;
    } else if (word == "plain") {
      GroupState& s = Format();
      s.bold = s.italic = s.underline = false;
      s.halfPoints = 24;
      s.colorIndex = -1;
      s.font = defaultFont_;
    } else if (word == "deff" && hasParameter) {
      defaultFont_ = value;
      if (State().font < 0)
        Format().font = value;
    } else if (word == "ansicpg" && hasParameter) {
      Flush();
      if (IsCodePageSupported(static_cast<unsigned>(value)))
        codePage_ = static_cast<unsigned>(value);
    } else if (word == "ansi") {
      Flush();
      codePage_ = 1252;
    } else if (word == "pc") {
      Flush();
      codePage_ = 437;
    } else if (word == "pca") {
      Flush();
      codePage_ = 850;
    }
  }
};

} // namespace

std::u16string RtfDocument::Text() const {
  std::u16string text;
  for (size_t i = 0; i < Paragraphs.size(); ++i) {
    if (i > 0)
      text += u'\r';
    for (const RtfRun& run : Paragraphs[i].Runs)
      text += run.Text;
  }
  return text;
}

RtfDocument ReadRtf(std::string_view bytes, unsigned ansiCodePage) {
  if (!bytes.starts_with("{\\rtf")) {
    std::u16string text;
    if (!MultiByteToUtf16(ansiCodePage, bytes, text))
      MultiByteToUtf16(1252, bytes, text);
    return PlainTextDocument(text);
  }
  return Reader(bytes, ansiCodePage).Run();
}

RtfDocument PlainTextDocument(std::u16string_view text) {
  RtfDocument document;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
      continue;
    RtfParagraph& paragraph = document.Paragraphs.emplace_back();
    if (i > start)
      paragraph.Runs.push_back({{}, std::u16string(text.substr(start, i - start))});
    if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n')
      ++i;
    start = i + 1;
  }
  // Text that ends with a line end has no empty paragraph after it, as an RTF document
  // ending in \par has none.
  if (document.Paragraphs.size() > 1 && document.Paragraphs.back().Runs.empty())
    document.Paragraphs.pop_back();
  return document;
}

} // namespace platform::host
