// Finding another program's top-level window, of the foundation library.
//
// Callable from any thread.
#pragma once

#include "platform/messaging.h"

#include <string_view>

namespace zut {

// A top-level window of that class (exact name, any title) in any running program, or 0.
platform::WindowHandle FindWindowByClass(std::u16string_view className);

} // namespace zut
