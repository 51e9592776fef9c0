// Host backend of the text service: code pages through iconv, case mapping through the
// C library's Unicode tables (the C.UTF-8 locale, present on every glibc system).
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <locale.h>
#include <wctype.h>

namespace platform {
namespace {

// iconv's name for a Windows code page; empty when we do not know it.
std::string IconvName(unsigned codePage) {
  switch (codePage) {
  case CodePageUtf8:
    return "UTF-8";
  case CodePageUtf16LE:
    return "UTF-16LE";
  case CodePageUtf16BE:
    return "UTF-16BE";
  case 437:
  case 850:
  case 852:
  case 866:
  case 874:
  case 932:
  case 936:
  case 949:
  case 950:
    return "CP" + std::to_string(codePage);
  case 20866:
    return "KOI8-R";
  case 28591:
    return "ISO-8859-1";
  case 28592:
    return "ISO-8859-2";
  case 28595:
    return "ISO-8859-5";
  default:
    if (codePage >= 1250 && codePage <= 1258)
      return "CP" + std::to_string(codePage);
    return {};
  }
}

class IconvHandle {
public:
  IconvHandle(const std::string& to, const std::string& from)
      : handle_(iconv_open(to.c_str(), from.c_str())) {}
  ~IconvHandle() {
    if (valid())
      iconv_close(handle_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return handle_; }

private:
  iconv_t handle_;
};

locale_t Utf8Locale() {
  static locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return locale;
}

} // namespace

bool IsCodePageSupported(unsigned codePage) {
  std::string name = IconvName(codePage);
  if (name.empty())
    return false;
  IconvHandle h("UTF-16LE", name);
  return h.valid();
}

bool MultiByteToUtf16(unsigned codePage, std::string_view bytes, std::u16string& out, bool strict) {
  if (codePage == CodePageUtf8) {
    if (strict)
      return TryUtf8ToUtf16(bytes, out);
    out = Utf8ToUtf16(bytes);
    return true;
  }
  std::string name = IconvName(codePage);
  if (name.empty())
    return false;
  IconvHandle h("UTF-16LE", name);
  if (!h.valid())
    return false;
  std::u16string result;
  result.reserve(bytes.size());
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char16_t buffer[4096];
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(buffer);
    size_t outLeft = sizeof(buffer);
    size_t rc = iconv(h.get(), &in, &inLeft, &outPtr, &outLeft);
    result.append(buffer, (sizeof(buffer) - outLeft) / sizeof(char16_t));
    if (rc == static_cast<size_t>(-1)) {
      if (errno == E2BIG)
        continue;
      // EILSEQ or EINVAL (truncated sequence at the end): a byte the code page cannot decode.
      if (strict)
        return false;
      result.push_back(u'\xFFFD');
      ++in;
      --inLeft;
    }
  }
  out = std::move(result);
  return true;
}

bool Utf16ToMultiByte(unsigned codePage, std::u16string_view text, std::string& out) {
  if (codePage == CodePageUtf8) {
    out = Utf16ToUtf8(text);
    return true;
  }
  std::string name = IconvName(codePage);
  if (name.empty())
    return false;
  IconvHandle h(name, "UTF-16LE");
  if (!h.valid())
    return false;
  std::string result;
  result.reserve(text.size());
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
  size_t inLeft = text.size() * sizeof(char16_t);
  char buffer[4096];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    size_t rc = iconv(h.get(), &in, &inLeft, &outPtr, &outLeft);
    result.append(buffer, sizeof(buffer) - outLeft);
    if (rc == static_cast<size_t>(-1)) {
      if (errno == E2BIG)
        continue;
      // A character the code page lacks (or an unpaired surrogate): Windows writes '?'.
      result.push_back('?');
      size_t skip = 2;
      if (inLeft >= 4) {
        char16_t c;
        std::memcpy(&c, in, 2);
        if (c >= 0xD800 && c <= 0xDBFF)
          skip = 4;
      }
      skip = std::min(skip, inLeft);
      in += skip;
      inLeft -= skip;
    }
  }
  out = std::move(result);
  return true;
}

char16_t CharUpper(char16_t c) {
  if (c < 0x80)
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF)
    return c;
  wint_t u = towupper_l(static_cast<wint_t>(c), Utf8Locale());
  return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

char16_t CharLower(char16_t c) {
  if (c < 0x80)
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF)
    return c;
  wint_t l = towlower_l(static_cast<wint_t>(c), Utf8Locale());
  return l <= 0xFFFF ? static_cast<char16_t>(l) : c;
}

} // namespace platform
