#include "ZUT/Base/text_encoding.h"

#include "ZUT/Base/code_page.h"
#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/format.h"
#include "ZUT/Base/strings.h"

namespace zut {
namespace {

constexpr std::string_view markUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view markUtf16LE = "\xFF\xFE";
constexpr std::string_view markUtf16BE = "\xFE\xFF";

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    auto first = static_cast<unsigned char>(bytes[2 * i]);
    auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    text[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
  return text;
}

void AppendUtf16(std::u16string_view text, bool bigEndian, std::string& out) {
  size_t start = out.size();
  out.resize(start + 2 * text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char high = static_cast<char>(text[i] >> 8), low = static_cast<char>(text[i] & 0xFF);
    out[start + 2 * i] = bigEndian ? high : low;
    out[start + 2 * i + 1] = bigEndian ? low : high;
  }
}

std::u16string DecodeWithDefaultCodePage(std::string_view bytes) {
  std::u16string text;
  if (platform::MultiByteToUtf16(DefaultCodePage(), bytes, text))
    return text;
  // The default code page is always a convertible one; should the converter still refuse,
  // widening byte by byte keeps every byte rather than losing the text.
  return std::u16string(bytes.begin(), bytes.end());
}

bool HasUnpairedSurrogate(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF)
      ++i;
    else if (c >= 0xD800 && c <= 0xDFFF)
      return true;
  }
  return false;
}

} // namespace

TDecodedText DecodeText(std::string_view bytes) {
  if (bytes.starts_with(markUtf8)) {
    std::string_view body = bytes.substr(markUtf8.size());
    std::u16string text;
    if (platform::TryUtf8ToUtf16(body, text))
      return {std::move(text), TZUTTextEncoding::Utf8(), {}};
    return {DecodeWithDefaultCodePage(body), TZUTTextEncoding::Utf8(),
            u"it is marked as UTF-8 but is not valid UTF-8"};
  }
  for (bool bigEndian : {false, true}) {
    if (!bytes.starts_with(bigEndian ? markUtf16BE : markUtf16LE))
      continue;
    std::string_view body = bytes.substr(2);
    return {DecodeUtf16(body, bigEndian),
            bigEndian ? TZUTTextEncoding::Utf16BE() : TZUTTextEncoding::Utf16LE(),
            body.size() % 2 != 0 ? u"it ends in half a UTF-16 character" : u""};
  }
  return {DecodeWithDefaultCodePage(bytes), TZUTTextEncoding::Ansi(DefaultCodePage()),
          bytes.find('\0') != std::string_view::npos
              ? u"it holds NUL bytes but no byte order mark (UTF-16 saved without its mark?)"
              : u""};
}

std::string_view ByteOrderMarkOf(const TZUTTextEncoding& encoding) {
  if (!encoding.ByteOrderMark)
    return {};
  switch (encoding.CodePage) {
  case platform::CodePageUtf8:
    return markUtf8;
  case platform::CodePageUtf16LE:
    return markUtf16LE;
  case platform::CodePageUtf16BE:
    return markUtf16BE;
  default:
    return {};
  }
}

bool EncodeText(std::u16string_view text, const TZUTTextEncoding& encoding, std::string& out) {
  switch (encoding.CodePage) {
  case platform::CodePageUtf16LE:
  case platform::CodePageUtf16BE:
    AppendUtf16(text, encoding.CodePage == platform::CodePageUtf16BE, out);
    return true;
  case platform::CodePageUtf8:
    out += platform::Utf16ToUtf8(text);
    return !HasUnpairedSurrogate(text);
  default: {
    std::string bytes;
    if (!platform::Utf16ToMultiByte(encoding.CodePage, text, bytes))
      throw EConvertError(
          Format(u"Code page %d is not supported", {static_cast<int>(encoding.CodePage)}));
    // The converter writes '?' for what the code page lacks; only a round trip tells that
    // apart from a real question mark.
    std::u16string back;
    bool exact = platform::MultiByteToUtf16(encoding.CodePage, bytes, back, true) && back == text;
    out += bytes;
    return exact;
  }
  }
}

std::u16string DescribeEncoding(const TZUTTextEncoding& encoding) {
  switch (encoding.CodePage) {
  case platform::CodePageUtf8:
    return u"UTF-8";
  case platform::CodePageUtf16LE:
    return u"UTF-16LE";
  case platform::CodePageUtf16BE:
    return u"UTF-16BE";
  default:
    return u"code page " + IntToStr(encoding.CodePage);
  }
}

} // namespace zut
