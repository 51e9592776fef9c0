// Encodings of text files: byte-order-mark detection, decoding with the library's default
// code page as the fallback, and encoding with or without a mark.
//
// All functions are thread-safe.
#pragma once

#include "platform/text.h"

#include <string>
#include <string_view>

// A text file's encoding: a Windows code page and whether the file starts with its byte
// order mark (only UTF-8, UTF-16LE and UTF-16BE have one).
struct TZUTTextEncoding {
  unsigned CodePage = platform::CodePageUtf16LE;
  bool ByteOrderMark = true;

  static TZUTTextEncoding Utf16LE() { return {platform::CodePageUtf16LE, true}; }
  static TZUTTextEncoding Utf16BE() { return {platform::CodePageUtf16BE, true}; }
  static TZUTTextEncoding Utf8() { return {platform::CodePageUtf8, true}; }
  // A code page without a mark, as text in the system's ANSI code page is stored.
  static TZUTTextEncoding Ansi(unsigned codePage) { return {codePage, false}; }

  bool IsUtf16() const {
    return CodePage == platform::CodePageUtf16LE || CodePage == platform::CodePageUtf16BE;
  }
  bool operator==(const TZUTTextEncoding&) const = default;
};

namespace zut {

struct TDecodedText {
  std::u16string Text;
  TZUTTextEncoding Encoding;
  // Why Text written back in Encoding would not give these bytes again; empty when it would.
  // Set for UTF-8 after its mark that is not valid UTF-8, for UTF-16 that ends in half a
  // code unit, and for text without a mark that holds NUL bytes (which no ANSI text does:
  // most likely UTF-16 stored without its mark). Readers go on with the text; whoever
  // rewrites the file decides whether to.
  std::u16string Doubt;
};

// Looks at the first bytes for a mark (EF BB BF, FF FE, FE FF) and skips it. UTF-16 takes the
// code units as they are (an odd last byte is ignored); text without a mark, and UTF-8 that
// is not valid, is decoded with the default code page. The encoding is the detected one.
TDecodedText DecodeText(std::string_view bytes);

// The mark the encoding writes first; empty when it has none.
std::string_view ByteOrderMarkOf(const TZUTTextEncoding& encoding);

// Appends the text in the encoding (without the mark). Returns false when some character
// could not be represented and was replaced ('?' in a code page, U+FFFD in UTF-8 for an
// unpaired surrogate). Raises EConvertError for a code page this platform cannot convert.
bool EncodeText(std::u16string_view text, const TZUTTextEncoding& encoding, std::string& out);

// For messages: "UTF-8", "UTF-16LE", "UTF-16BE" or "code page 1252".
std::u16string DescribeEncoding(const TZUTTextEncoding& encoding);

} // namespace zut
