// String helpers of the foundation library: trimming, case mapping, the three kinds of
// case-insensitive comparison, hashing and integer conversion.
//
// Case-insensitive comparison comes in exactly three flavours; use one of these, never an
// ad-hoc tolower loop:
//  - Locale: the user locale's case mapping, strings must have equal length to be equal.
//    Switches, INI sections and keys, package file names, script elements.
//  - Ascii: only a-z/A-Z are folded. XML names and some script look-ups.
//  - Natural: runs of digits compare by value ("file2" < "file10"), letters ignore case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zut {

// Removes every character below 33 (blanks and control characters) from both ends.
std::u16string Trim(std::u16string_view text);
std::u16string TrimLeft(std::u16string_view text);
std::u16string TrimRight(std::u16string_view text);

std::u16string UpperCase(std::u16string_view text);
std::u16string LowerCase(std::u16string_view text);
std::u16string UpperCaseAscii(std::u16string_view text);

bool SameTextLocale(std::u16string_view a, std::u16string_view b);
int CompareTextLocale(std::u16string_view a, std::u16string_view b);
bool SameTextAscii(std::u16string_view a, std::u16string_view b);
int CompareTextAscii(std::u16string_view a, std::u16string_view b);
int CompareNatural(std::u16string_view a, std::u16string_view b);

// The locale's case-sensitive order: letters alphabetically regardless of case, and on a tie
// the lower-case form first ("a" < "A" < "b"), as the user's sort order has it.
int CompareStringLocale(std::u16string_view a, std::u16string_view b);

// A 32-bit hash that is equal for strings that SameTextLocale calls equal. Never 0, so that 0
// can mean "not computed yet" in caches.
uint32_t HashTextLocale(std::u16string_view text);

std::u16string IntToStr(int64_t value);
std::u16string IntToHex(uint64_t value, int digits);

// Integer parsing as the Delphi runtime does it: leading blanks, an optional sign, decimal or
// hexadecimal with "$" or "0x"; nothing after the digits; the value must fit 32 bits signed.
bool TryStrToInt(std::u16string_view text, int32_t& value);
int32_t StrToIntDef(std::u16string_view text, int32_t defaultValue);
bool TryStrToInt64(std::u16string_view text, int64_t& value);

bool StartsText(std::u16string_view prefix, std::u16string_view text); // locale, ignores case
bool EndsText(std::u16string_view suffix, std::u16string_view text);

// Converts ASCII literals and terminal text; u"" literals are preferred in code.
inline std::u16string FromAscii(std::string_view text) {
  return {text.begin(), text.end()};
}

} // namespace zut
