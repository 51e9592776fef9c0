// Hidden message-only windows of the main thread, the library's way for an object to receive
// messages (notifications from the worker, requests from another process).
//
// AllocateHWnd must be called on the main thread, whose message loop and waits deliver the
// window's messages; DeallocateHWnd on the same thread.
#pragma once

#include "ZUT/Base/exceptions.h"
#include "platform/messaging.h"

#include <string_view>

namespace zut {

// Creates a message-only window of the class name with the procedure. Raises
// EInvalidOperation off the main thread, EOSError when the platform refuses the window.
platform::WindowHandle AllocateHWnd(std::u16string_view className, platform::WindowProc proc);
// Destroys a window made by AllocateHWnd; 0 is ignored.
void DeallocateHWnd(platform::WindowHandle window);

} // namespace zut
