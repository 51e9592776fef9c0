// Win32 backend of the error service.
//   [x] GetLastError / SetLastError   the thread's own Win32 last-error value
//   [x] SysErrorMessage               FormatMessageW from the system's message table
#include "platform/errors.h"

#include "platform/win32/win_support.h"

#include <cstdio>

namespace platform {

uint32_t GetLastError() {
  return ::GetLastError();
}

void SetLastError(uint32_t code) {
  ::SetLastError(code);
}

std::u16string SysErrorMessage(uint32_t code) {
  wchar_t* text = nullptr;
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) {
    // No English table installed: the user's language is the next best text.
    length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                  FORMAT_MESSAGE_IGNORE_INSERTS,
                              nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  }
  if (length == 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "Unknown error (0x%x)", static_cast<unsigned>(code));
    std::u16string result;
    for (const char* c = buffer; *c; ++c)
      result += static_cast<char16_t>(*c);
    return result;
  }
  std::u16string message = win32::FromWide(text, length);
  ::LocalFree(text);
  return message;
}

} // namespace platform
