// Text and code pages: the only place where UTF-16 meets UTF-8 and ANSI code pages.
//
// All functions are thread-safe and never throw for bad input: conversions report failure
// through their result so that callers can choose a fallback, as Windows' own calls do.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Windows code page numbers.
inline constexpr unsigned CodePageUtf8 = 65001;
inline constexpr unsigned CodePageUtf16LE = 1200;
inline constexpr unsigned CodePageUtf16BE = 1201;

// Lossy conversions for the edges (terminal, host file names): an invalid sequence or an
// unpaired surrogate becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Strict UTF-8 decoding: false on any invalid or overlong sequence or encoded surrogate.
bool TryUtf8ToUtf16(std::string_view text, std::u16string& out);

// Decodes bytes in a Windows code page (1250, 1251, 1252, 65001, ...). With `strict`, a byte
// sequence that is not valid in the code page makes the call fail; otherwise such bytes
// become U+FFFD. Returns false for an unknown code page as well.
bool MultiByteToUtf16(unsigned codePage, std::string_view bytes, std::u16string& out,
                      bool strict = false);

// Encodes into a Windows code page; characters the code page lacks become '?'.
// Returns false for an unknown code page.
bool Utf16ToMultiByte(unsigned codePage, std::u16string_view text, std::string& out);

// Whether the code page number is one this backend can convert.
bool IsCodePageSupported(unsigned codePage);

// The user locale's simple case mapping of one UTF-16 code unit (surrogates map to
// themselves), as CharUpperBuffW / CharLowerBuffW do.
char16_t CharUpper(char16_t c);
char16_t CharLower(char16_t c);

// The value of a hexadecimal digit (0-9, a-f, A-F), -1 for any other character.
constexpr int HexDigitValue(char32_t c) {
  if (c >= U'0' && c <= U'9')
    return int(c - U'0');
  if (c >= U'a' && c <= U'f')
    return int(c - U'a' + 10);
  if (c >= U'A' && c <= U'F')
    return int(c - U'A' + 10);
  return -1;
}

// Equal length and equal code units after CharUpper: how the system compares names it looks
// up (resource names, registered messages, verbs, button names).
bool SameTextIgnoringCase(std::u16string_view a, std::u16string_view b);

} // namespace platform
