// The system's EDIT and RICHEDIT50W as the interface's native text controls, children of a
// form's window.
#pragma once

#include "platform/ui/native_controls.h"
#include "platform/win32/win_support.h"

#include <memory>

namespace platform::win32 {

// nullptr with the last error when the child window cannot be made.
std::unique_ptr<ui::NativeEdit> CreateNativeEdit(HWND parent);
std::unique_ptr<ui::NativeRichViewer> CreateNativeRichViewer(HWND parent);

// The parent's share of its native children's messages (WM_COMMAND, WM_NOTIFY,
// WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC): true with the result when the message came from one of
// them. A handler's exception propagates to the caller.
bool HandleNativeControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

} // namespace platform::win32
