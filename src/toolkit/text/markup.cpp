// The markup importer: detectors tried in a fixed order at each position of the source.
#include "toolkit/text/markup.h"

#include "ZUT/Base/strings.h"
#include "platform/text.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

// The library's functions for 16-bit code units, as the text is UTF-16.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace zut {
namespace {

// A plain decimal number with "." whatever the user's locale, as markup is written once for
// every language: digits with at most one ".", no sign and no exponent ("12", "1.5", "2.",
// ".5"). Parsed by hand: the standard library's floating-point conversions bring tables
// that would make up a sixth of the setup program. Up to 15 significant digits the result is
// the correctly rounded value (the digits and the power of ten are exact doubles and one
// division rounds once); digits of the fraction beyond those are dropped.
bool ParseDecimal(std::u16string_view text, double& value) {
  constexpr int MaxDigits = 15;
  uint64_t digits = 0;
  int kept = 0, exponent = 0;
  bool any = false, point = false;
  for (char16_t c : text) {
    if (c == u'.') {
      if (point)
        return false;
      point = true;
      continue;
    }
    if (c < u'0' || c > u'9')
      return false;
    any = true;
    if (kept == 0 && c == u'0') {
      if (point)
        --exponent;
    } else if (kept < MaxDigits) {
      digits = digits * 10 + static_cast<uint64_t>(c - u'0');
      ++kept;
      if (point)
        --exponent;
    } else if (!point) {
      ++exponent;
    }
  }
  if (!any)
    return false;
  double scale = 1.0;
  for (int i = exponent < 0 ? -exponent : exponent; i > 0 && std::isfinite(scale); --i)
    scale *= 10.0;
  value = exponent < 0 ? static_cast<double>(digits) / scale : static_cast<double>(digits) * scale;
  return true;
}

bool IsWhiteSpace(char16_t c) {
  return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t' || c == u'\0';
}

bool IsDelimiter(char16_t c) {
  switch (c) {
  case u'[':
  case u']':
  case u'(':
  case u')':
  case u'\\':
  case 0x200B: // zero-width space
  case 0x201C: // curly quotes
  case 0x201D:
  case 0x2018:
  case 0x2019:
  case 0xFF08: // full-width parentheses, comma, colon, semicolon, question mark
  case 0xFF09:
  case 0xFF0C:
  case 0xFF1A:
  case 0xFF1B:
  case 0xFF1F:
  case 0x060C: // Arabic comma
  case 0x3000: // ideographic space
  case 0x3001: // CJK punctuation and brackets
  case 0x3002:
  case 0x300C:
  case 0x300D:
  case 0x300E:
  case 0x300F:
  case 0x300A:
  case 0x300B:
  case 0x3008:
  case 0x3009:
  case 0x3014:
  case 0x3015:
    return true;
  default:
    return IsWhiteSpace(c);
  }
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// The colour names a tag may use, each with and without "cl"; the system colours as a
// freshly installed Windows 10 shows them, so that a label looks the same on every machine.
struct NamedColor {
  std::u16string_view name;
  std::optional<TZUTRgb> rgb; // empty: a name for no colour
};

constexpr NamedColor namedColors[] = {
    {u"clBlack", 0x000000},
    {u"clMaroon", 0x800000},
    {u"clGreen", 0x008000},
    {u"clOlive", 0x808000},
    {u"clNavy", 0x000080},
    {u"clPurple", 0x800080},
    {u"clTeal", 0x008080},
    {u"clGray", 0x808080},
    {u"clSilver", 0xC0C0C0},
    {u"clRed", 0xFF0000},
    {u"clLime", 0x00FF00},
    {u"clYellow", 0xFFFF00},
    {u"clBlue", 0x0000FF},
    {u"clFuchsia", 0xFF00FF},
    {u"clAqua", 0x00FFFF},
    {u"clWhite", 0xFFFFFF},
    {u"clLtGray", 0xC0C0C0},
    {u"clDkGray", 0x808080},
    {u"clMoneyGreen", 0xC0DCC0},
    {u"clSkyBlue", 0xA6CAF0},
    {u"clCream", 0xFFFBF0},
    {u"clMedGray", 0xA4A0A0},
    {u"clNone", std::nullopt},
    {u"clDefault", std::nullopt},
    {u"clScrollBar", 0xC8C8C8},
    {u"clBackground", 0x000000},
    {u"clActiveCaption", 0x99B4D1},
    {u"clInactiveCaption", 0xBFCDDB},
    {u"clMenu", 0xF0F0F0},
    {u"clWindow", 0xFFFFFF},
    {u"clWindowFrame", 0x646464},
    {u"clMenuText", 0x000000},
    {u"clWindowText", 0x000000},
    {u"clCaptionText", 0x000000},
    {u"clActiveBorder", 0xB4B4B4},
    {u"clInactiveBorder", 0xF4F7FC},
    {u"clAppWorkSpace", 0xABABAB},
    {u"clHighlight", 0x0078D7},
    {u"clHighlightText", 0xFFFFFF},
    {u"clBtnFace", 0xF0F0F0},
    {u"clBtnShadow", 0xA0A0A0},
    {u"clGrayText", 0x6D6D6D},
    {u"clBtnText", 0x000000},
    {u"clInactiveCaptionText", 0x000000},
    {u"clBtnHighlight", 0xFFFFFF},
    {u"cl3DDkShadow", 0x696969},
    {u"cl3DLight", 0xE3E3E3},
    {u"clInfoText", 0x000000},
    {u"clInfoBk", 0xFFFFE1},
    {u"clHotLight", 0x0066CC},
    {u"clGradientActiveCaption", 0xB9D1EA},
    {u"clGradientInactiveCaption", 0xD7E4F2},
    {u"clMenuHighlight", 0x3399FF},
    {u"clMenuBar", 0xF0F0F0},
};

const NamedColor* FindNamedColor(std::u16string_view name) {
  for (const NamedColor& color : namedColors)
    if (SameTextAscii(color.name, name))
      return &color;
  return nullptr;
}

// The pattern of a valid e-mail address that HTML forms use.
const char16_t emailPattern[] =
    u"^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
    u"(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$";

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

const pcre2_code* EmailRegex() {
  static const std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
    int error = 0;
    PCRE2_SIZE offset = 0;
    std::unique_ptr<pcre2_code, CodeDeleter> compiled(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(emailPattern), PCRE2_ZERO_TERMINATED,
                      PCRE2_DOLLAR_ENDONLY, &error, &offset, nullptr));
    // The pattern is ours and fixed: failing to compile it is a bug in this file.
    if (!compiled)
      std::abort();
    return compiled;
  }();
  return code.get();
}

bool IsEmailAddress(std::u16string_view word) {
  if (word.find(u'@') == std::u16string_view::npos)
    return false;
  const pcre2_code* regex = EmailRegex();
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> match(
      pcre2_match_data_create_from_pattern(regex, nullptr));
  if (!match)
    throw std::bad_alloc();
  return pcre2_match(regex, reinterpret_cast<PCRE2_SPTR>(word.data()), word.size(), 0, 0,
                     match.get(), nullptr) >= 0;
}

// [H:]M:SS[.f] in milliseconds (see markup.h); empty when the word is no time code.
std::optional<int64_t> ParseTimeCode(std::u16string_view word) {
  size_t i = 0;
  int64_t first = 0;
  while (i < word.size() && IsDigit(word[i])) {
    first = first * 10 + (word[i] - u'0');
    // Beyond any duration worth linking to, and far from overflowing the milliseconds.
    if (first > 1'000'000'000)
      return std::nullopt;
    ++i;
  }
  if (i == 0)
    return std::nullopt;
  int64_t seconds = first;
  int groups = 0;
  while (i < word.size() && word[i] == u':') {
    if (++groups > 2 || i + 2 >= word.size() || !IsDigit(word[i + 1]) || !IsDigit(word[i + 2]) ||
        word[i + 1] > u'5')
      return std::nullopt;
    seconds = seconds * 60 + (word[i + 1] - u'0') * 10 + (word[i + 2] - u'0');
    i += 3;
  }
  if (groups == 0)
    return std::nullopt;
  int64_t milliseconds = seconds * 1000;
  if (i < word.size() && word[i] == u'.') {
    ++i;
    const size_t start = i;
    int64_t scale = 100;
    while (i < word.size() && IsDigit(word[i]) && i - start < 3) {
      milliseconds += (word[i] - u'0') * scale;
      scale /= 10;
      ++i;
    }
    if (i == start)
      return std::nullopt;
  }
  if (i != word.size())
    return std::nullopt;
  return milliseconds;
}

// The tags and the blocks they become.
struct TagKind {
  std::u16string_view name;
  TZUTMarkupBlockKind kind;
  TZUTMarkupFontStyle style;
};

constexpr TagKind tags[] = {
    {u"B", TZUTMarkupBlockKind::FontStyle, TZUTMarkupFontStyle::Bold},
    {u"I", TZUTMarkupBlockKind::FontStyle, TZUTMarkupFontStyle::Italic},
    {u"U", TZUTMarkupBlockKind::FontStyle, TZUTMarkupFontStyle::Underline},
    {u"S", TZUTMarkupBlockKind::FontStyle, TZUTMarkupFontStyle::StrikeOut},
    {u"COLOR", TZUTMarkupBlockKind::FontColor, TZUTMarkupFontStyle::Bold},
    {u"BACKCOLOR", TZUTMarkupBlockKind::FillColor, TZUTMarkupFontStyle::Bold},
    {u"BIG", TZUTMarkupBlockKind::Big, TZUTMarkupFontStyle::Bold},
    {u"SMALL", TZUTMarkupBlockKind::Small, TZUTMarkupFontStyle::Bold},
    {u"SIZE", TZUTMarkupBlockKind::FontSize, TZUTMarkupFontStyle::Bold},
    {u"URL", TZUTMarkupBlockKind::Hyperlink, TZUTMarkupFontStyle::Bold},
};

class Importer {
public:
  Importer(std::u16string_view text, const TZUTMarkupImportOptions& options)
      : text_(text), options_(options) {}

  std::vector<TZUTMarkupBlock> Run() {
    if (options_.ParseTags)
      FindClosingBrackets();
    size_t i = 0;
    while (i < text_.size())
      i = Next(i);
    return std::move(blocks_);
  }

private:
  std::u16string_view text_;
  TZUTMarkupImportOptions options_;
  std::vector<TZUTMarkupBlock> blocks_;
  // For each position, where the next "]" at or after it is (text size when none), so that
  // a long run of unclosed "[" costs no more than one pass.
  std::vector<size_t> nextClose_;
  int linkDepth_ = 0;

  void FindClosingBrackets() {
    nextClose_.resize(text_.size() + 1, text_.size());
    for (size_t i = text_.size(); i-- > 0;)
      nextClose_[i] = text_[i] == u']' ? i : nextClose_[i + 1];
  }

  TZUTMarkupBlock& Add(TZUTMarkupBlockKind kind, size_t start, size_t length) {
    TZUTMarkupBlock& block = blocks_.emplace_back();
    block.Kind = kind;
    block.Start = start;
    block.Length = length;
    return block;
  }

  void AddText(size_t start, size_t length) {
    Add(TZUTMarkupBlockKind::Text, start, length).Text = text_.substr(start, length);
  }

  // Consumes what starts at i; returns the position after it.
  size_t Next(size_t i) {
    const char16_t c = text_[i];
    if (options_.ParseTags && c == u'[') {
      if (size_t end = Tag(i); end != 0)
        return end;
    }
    if (c == u'\r' || c == u'\n') {
      const size_t length = c == u'\r' && i + 1 < text_.size() && text_[i + 1] == u'\n' ? 2 : 1;
      Add(TZUTMarkupBlockKind::LineBreak, i, length);
      return i + length;
    }
    if (options_.BackslashNewLine && c == u'\\' && i + 1 < text_.size() && text_[i + 1] == u'n') {
      Add(TZUTMarkupBlockKind::LineBreak, i, 2);
      return i + 2;
    }
    if (IsWhiteSpace(c)) {
      Add(TZUTMarkupBlockKind::Space, i, 1);
      return i + 1;
    }
    if (IsDelimiter(c)) {
      AddText(i, 1);
      return i + 1;
    }
    size_t end = i;
    while (end < text_.size() && !IsDelimiter(text_[end]))
      ++end;
    Word(i, end - i);
    return end;
  }

  // A recognised tag at i: adds its block and returns the position after its "]"; 0 when
  // the text at i is no tag.
  size_t Tag(size_t i) {
    const size_t close = nextClose_[i + 1];
    if (close >= text_.size())
      return 0;
    const bool closing = i + 1 < close && text_[i + 1] == u'/';
    std::u16string_view name;
    std::u16string_view value;
    if (closing) {
      name = text_.substr(i + 2, close - i - 2);
    } else {
      name = text_.substr(i + 1, close - i - 1);
      if (size_t equals = name.find(u'='); equals != std::u16string_view::npos) {
        value = name.substr(equals + 1);
        name = name.substr(0, equals);
      }
    }
    const TagKind* tag = nullptr;
    for (const TagKind& t : tags)
      if (SameTextAscii(t.name, name))
        tag = &t;
    if (tag == nullptr)
      return 0;

    TZUTMarkupBlock& block = Add(tag->kind, i, close + 1 - i);
    block.Include = !closing;
    switch (tag->kind) {
    case TZUTMarkupBlockKind::FontStyle:
      block.Style = tag->style;
      break;
    case TZUTMarkupBlockKind::FontColor:
    case TZUTMarkupBlockKind::FillColor:
      if (!closing)
        block.Color = ParseMarkupColor(value);
      break;
    case TZUTMarkupBlockKind::FontSize:
      if (!closing)
        ParseMarkupSize(value, block.Size, block.SizeInPoints);
      break;
    case TZUTMarkupBlockKind::Big:
      block.Size = 1.1;
      break;
    case TZUTMarkupBlockKind::Small:
      block.Size = 0.9;
      break;
    case TZUTMarkupBlockKind::Hyperlink:
      if (closing) {
        // A closing tag without an open link closes nothing: it must not keep detection off
        // for the rest of the text.
        if (linkDepth_ > 0)
          --linkDepth_;
      } else {
        block.Text = value;
        ++linkDepth_;
      }
      break;
    default:
      break;
    }
    return close + 1;
  }

  void Word(size_t start, size_t length) {
    const std::u16string_view word = text_.substr(start, length);
    std::u16string target;
    if (linkDepth_ == 0) {
      if (options_.DetectEmails && IsEmailAddress(word)) {
        target = u"mailto:" + std::u16string(word);
      } else if (options_.DetectTimeCodes && IsDigit(word[0]) &&
                 (start == 0 || text_[start - 1] <= 32 || text_[start - 1] == u'(' ||
                  text_[start - 1] == u'[')) {
        if (std::optional<int64_t> time = ParseTimeCode(word))
          target = u"time:" + IntToStr(*time);
      }
      if (target.empty() && options_.DetectURLs) {
        if (HasUrlForm(word))
          target = word;
        else if (word.size() >= 5 && word.starts_with(u"www.") &&
                 word.find(u'.', 4) != std::u16string_view::npos)
          target = u"https://" + std::u16string(word);
      }
    }
    if (target.empty()) {
      AddText(start, length);
      return;
    }
    TZUTMarkupBlock& open = Add(TZUTMarkupBlockKind::Hyperlink, start, 0);
    open.Include = true;
    open.Text = std::move(target);
    AddText(start, length);
    Add(TZUTMarkupBlockKind::Hyperlink, start + length, 0);
  }
};

} // namespace

std::vector<TZUTMarkupBlock> ImportMarkup(std::u16string_view text,
                                          const TZUTMarkupImportOptions& options) {
  return Importer(text, options).Run();
}

std::optional<TZUTRgb> ParseMarkupColor(std::u16string_view value) {
  if (const NamedColor* named = FindNamedColor(u"cl" + std::u16string(value)))
    return named->rgb;
  if (const NamedColor* named = FindNamedColor(value))
    return named->rgb;
  std::u16string digits;
  for (char16_t c : value) {
    if (platform::HexDigitValue(c) >= 0)
      digits.push_back(c);
    if (digits.size() > 6)
      return std::nullopt;
  }
  if (digits.empty())
    return std::nullopt;
  if (digits.size() % 2 != 0)
    digits.insert(digits.begin(), u'0');
  digits.resize(6, u'0');
  TZUTRgb rgb = 0;
  for (char16_t c : digits)
    rgb = rgb << 4 | static_cast<TZUTRgb>(platform::HexDigitValue(c));
  return rgb;
}

void ParseMarkupSize(std::u16string_view value, double& size, bool& inPoints) {
  int32_t points = 0;
  if (TryStrToInt(value, points) && points > 0) {
    size = points;
    inPoints = true;
    return;
  }
  inPoints = false;
  size = 1.0;
  double factor = 0;
  if (ParseDecimal(value, factor) && std::isfinite(factor) && factor > 0)
    size = factor;
}

bool HasUrlForm(std::u16string_view text) {
  for (size_t colon = text.find(u':'); colon != std::u16string_view::npos;
       colon = text.find(u':', colon + 1)) {
    if (colon + 2 < text.size() && text[colon + 1] == text[colon + 2] &&
        (text[colon + 1] == u'/' || text[colon + 1] == u'\\'))
      return true;
  }
  return false;
}

} // namespace zut
