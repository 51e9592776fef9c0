#include "ZUT/Base/strings.h"

#include "platform/text.h"

#include <algorithm>
#include <limits>

namespace zut {
namespace {

bool IsBlank(char16_t c) {
  return c < 33;
}

char16_t AsciiUpper(char16_t c) {
  return (c >= u'a' && c <= u'z') ? c - 32 : c;
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

int Sign(int v) {
  return (v > 0) - (v < 0);
}

} // namespace

std::u16string Trim(std::u16string_view text) {
  return TrimRight(TrimLeft(text));
}

std::u16string TrimLeft(std::u16string_view text) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start]))
    ++start;
  return std::u16string(text.substr(start));
}

std::u16string TrimRight(std::u16string_view text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1]))
    --end;
  return std::u16string(text.substr(0, end));
}

std::u16string UpperCase(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out)
    c = platform::CharUpper(c);
  return out;
}

std::u16string LowerCase(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out)
    c = platform::CharLower(c);
  return out;
}

std::u16string UpperCaseAscii(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out)
    c = AsciiUpper(c);
  return out;
}

bool SameTextLocale(std::u16string_view a, std::u16string_view b) {
  return platform::SameTextIgnoringCase(a, b);
}

int CompareTextLocale(std::u16string_view a, std::u16string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = platform::CharUpper(a[i]), y = platform::CharUpper(b[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameTextAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
      return false;
  return true;
}

int CompareTextAscii(std::u16string_view a, std::u16string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareNatural(std::u16string_view a, std::u16string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Compare the runs by value: skip leading zeros, then the longer run is larger, then
      // the first differing digit decides.
      size_t si = i, sj = j;
      while (si < a.size() && a[si] == u'0')
        ++si;
      while (sj < b.size() && b[sj] == u'0')
        ++sj;
      size_t ei = si, ej = sj;
      while (ei < a.size() && IsDigit(a[ei]))
        ++ei;
      while (ej < b.size() && IsDigit(b[ej]))
        ++ej;
      if (ei - si != ej - sj)
        return ei - si < ej - sj ? -1 : 1;
      for (size_t k = 0; k < ei - si; ++k)
        if (a[si + k] != b[sj + k])
          return a[si + k] < b[sj + k] ? -1 : 1;
      // Equal values: fewer leading zeros first, so the order stays total.
      if (si - i != sj - j)
        return si - i < sj - j ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    char16_t x = platform::CharUpper(a[i]), y = platform::CharUpper(b[j]);
    if (x != y)
      return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size())
    return 1;
  if (j < b.size())
    return -1;
  return Sign(CompareStringLocale(a, b));
}

int CompareStringLocale(std::u16string_view a, std::u16string_view b) {
  int primary = CompareTextLocale(a, b);
  if (primary != 0)
    return primary;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      bool aLower = platform::CharUpper(a[i]) != a[i];
      return aLower ? -1 : 1;
    }
  }
  return 0;
}

uint32_t HashTextLocale(std::u16string_view text) {
  // FNV-1a over the upper-cased code units.
  uint32_t hash = 2166136261u;
  for (char16_t c : text) {
    char16_t u = platform::CharUpper(c);
    hash = (hash ^ static_cast<uint32_t>(u & 0xFF)) * 16777619u;
    hash = (hash ^ static_cast<uint32_t>(u >> 8)) * 16777619u;
  }
  return hash == 0 ? 1 : hash;
}

std::u16string IntToStr(int64_t value) {
  std::string s = std::to_string(value);
  return std::u16string(s.begin(), s.end());
}

std::u16string IntToHex(uint64_t value, int digits) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  std::u16string out;
  do {
    out.insert(out.begin(), hex[value & 15]);
    value >>= 4;
  } while (value != 0);
  while (static_cast<int>(out.size()) < digits)
    out.insert(out.begin(), u'0');
  return out;
}

bool TryStrToInt64(std::u16string_view text, int64_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ')
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
    negative = text[i++] == u'-';
  unsigned base = 10;
  if (i < text.size() && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' &&
             (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size())
    return false;
  uint64_t magnitude = 0;
  const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    unsigned digit;
    if (IsDigit(c))
      digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      return false;
    if (magnitude > (limit - digit) / base)
      return false;
    magnitude = magnitude * base + digit;
  }
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

bool TryStrToInt(std::u16string_view text, int32_t& value) {
  int64_t wide;
  if (!TryStrToInt64(text, wide) || wide < std::numeric_limits<int32_t>::min() ||
      wide > std::numeric_limits<int32_t>::max())
    return false;
  value = static_cast<int32_t>(wide);
  return true;
}

int32_t StrToIntDef(std::u16string_view text, int32_t defaultValue) {
  int32_t value;
  return TryStrToInt(text, value) ? value : defaultValue;
}

bool StartsText(std::u16string_view prefix, std::u16string_view text) {
  return text.size() >= prefix.size() && SameTextLocale(prefix, text.substr(0, prefix.size()));
}

bool EndsText(std::u16string_view suffix, std::u16string_view text) {
  return text.size() >= suffix.size() &&
         SameTextLocale(suffix, text.substr(text.size() - suffix.size()));
}

} // namespace zut
