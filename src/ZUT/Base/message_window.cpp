#include "ZUT/Base/message_window.h"

namespace zut {

platform::WindowHandle AllocateHWnd(std::u16string_view className, platform::WindowProc proc) {
  // Only the main thread pumps the messages such a window lives on.
  if (!platform::IsMainThread())
    throw EInvalidOperation(u"Cannot create window in non-main thread");
  platform::WindowHandle window =
      platform::CreateWindow(className, platform::WindowKind::MessageOnly, std::move(proc));
  if (!window)
    RaiseLastOSError();
  return window;
}

void DeallocateHWnd(platform::WindowHandle window) {
  if (window)
    platform::DestroyWindow(window);
}

} // namespace zut
