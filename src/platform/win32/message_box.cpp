// Win32 backend of message boxes.
//   [x] MessageBox   MessageBoxW (the type bits are Windows' own)
#include "platform/message_box.h"

#include "platform/win32/win_support.h"

namespace platform {

int MessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption,
               uint32_t type) {
  return ::MessageBoxW(reinterpret_cast<HWND>(owner), win32::Wide(text).c_str(),
                       win32::Wide(caption).c_str(), type);
}

} // namespace platform
