// The keyboard messages of a window as the interface's key events, for the form's window and
// for the keys its native children pass on.
#pragma once

#include "platform/ui/input.h"
#include "platform/win32/win_support.h"

namespace platform::win32 {

// WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP with its parameters.
ui::KeyEvent KeyEventFromMessage(UINT message, WPARAM wParam, LPARAM lParam);

// Shift, Ctrl and Alt as the keyboard state of the message being handled has them.
uint8_t CurrentModifiers();

} // namespace platform::win32
