// Win32 backend of the text service (UTF-8 itself is converted by the portable text.cpp).
//   [x] MultiByteToUtf16 / Utf16ToMultiByte   MultiByteToWideChar / WideCharToMultiByte;
//                                             UTF-16LE and BE (1200, 1201), which those calls
//                                             do not take, by hand
//   [x] IsCodePageSupported                   IsValidCodePage
//   [x] CharUpper / CharLower                 CharUpperBuffW / CharLowerBuffW
#include "platform/text.h"

#include "platform/win32/win_support.h"

namespace platform {
namespace {

bool IsUtf16CodePage(unsigned codePage) {
  return codePage == CodePageUtf16LE || codePage == CodePageUtf16BE;
}

// A trailing odd byte cannot be a code unit: it decodes as U+FFFD, or fails when strict.
bool DecodeUtf16(bool bigEndian, std::string_view bytes, std::u16string& out, bool strict) {
  if (strict && bytes.size() % 2)
    return false;
  std::u16string result;
  result.reserve(bytes.size() / 2 + 1);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto first = static_cast<uint8_t>(bytes[i]);
    auto second = static_cast<uint8_t>(bytes[i + 1]);
    result += bigEndian ? static_cast<char16_t>(first << 8 | second)
                        : static_cast<char16_t>(second << 8 | first);
  }
  if (bytes.size() % 2)
    result += u'\xFFFD';
  out = std::move(result);
  return true;
}

std::string EncodeUtf16(bool bigEndian, std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    char high = static_cast<char>(c >> 8);
    char low = static_cast<char>(c & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

} // namespace

bool IsCodePageSupported(unsigned codePage) {
  return IsUtf16CodePage(codePage) || ::IsValidCodePage(codePage);
}

bool MultiByteToUtf16(unsigned codePage, std::string_view bytes, std::u16string& out, bool strict) {
  if (codePage == CodePageUtf8) {
    if (strict)
      return TryUtf8ToUtf16(bytes, out);
    out = Utf8ToUtf16(bytes);
    return true;
  }
  if (IsUtf16CodePage(codePage))
    return DecodeUtf16(codePage == CodePageUtf16BE, bytes, out, strict);
  if (!::IsValidCodePage(codePage))
    return false;
  if (bytes.empty()) {
    out.clear();
    return true;
  }
  DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  int size = static_cast<int>(bytes.size());
  int length = ::MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (length <= 0)
    return false;
  std::wstring buffer(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(codePage, flags, bytes.data(), size, buffer.data(), length);
  out = win32::FromWide(buffer.data(), buffer.size());
  return true;
}

bool Utf16ToMultiByte(unsigned codePage, std::u16string_view text, std::string& out) {
  if (codePage == CodePageUtf8) {
    out = Utf16ToUtf8(text);
    return true;
  }
  if (IsUtf16CodePage(codePage)) {
    out = EncodeUtf16(codePage == CodePageUtf16BE, text);
    return true;
  }
  if (!::IsValidCodePage(codePage))
    return false;
  if (text.empty()) {
    out.clear();
    return true;
  }
  std::wstring wide = win32::Wide(text);
  int size = static_cast<int>(wide.size());
  // WC_NO_BEST_FIT_CHARS: a character the code page lacks becomes '?', never a look-alike
  // that could change what a name means.
  int length = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0,
                                     "?", nullptr);
  if (length <= 0) // code pages such as 50220 refuse the flags; try without them
    length = ::WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0)
    return false;
  std::string buffer(static_cast<size_t>(length), '\0');
  if (!::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, buffer.data(),
                             length, "?", nullptr))
    ::WideCharToMultiByte(codePage, 0, wide.data(), size, buffer.data(), length, nullptr, nullptr);
  out = std::move(buffer);
  return true;
}

char16_t CharUpper(char16_t c) {
  if (c >= 0xD800 && c <= 0xDFFF)
    return c;
  wchar_t buffer = static_cast<wchar_t>(c);
  ::CharUpperBuffW(&buffer, 1);
  return static_cast<char16_t>(buffer);
}

char16_t CharLower(char16_t c) {
  if (c >= 0xD800 && c <= 0xDFFF)
    return c;
  wchar_t buffer = static_cast<wchar_t>(c);
  ::CharLowerBuffW(&buffer, 1);
  return static_cast<char16_t>(buffer);
}

} // namespace platform
