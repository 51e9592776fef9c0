// Keyboard messages as key events.
#include "platform/win32/ui/key_events.h"

namespace platform::win32 {

uint8_t CurrentModifiers() {
  uint8_t modifiers = 0;
  if (::GetKeyState(VK_SHIFT) < 0)
    modifiers |= ui::ModShift;
  if (::GetKeyState(VK_CONTROL) < 0)
    modifiers |= ui::ModControl;
  if (::GetKeyState(VK_MENU) < 0)
    modifiers |= ui::ModAlt;
  return modifiers;
}

ui::KeyEvent KeyEventFromMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  ui::KeyEvent event;
  bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  event.kind = down ? ui::KeyEvent::Kind::Down : ui::KeyEvent::Kind::Up;
  event.virtualKey = uint16_t(wParam);
  event.modifiers = CurrentModifiers();
  // The message's own context bit says whether Alt was held, even when the keyboard state has
  // moved on since it was queued.
  constexpr LPARAM AltContext = LPARAM(1) << 29;
  if ((message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) && (lParam & AltContext))
    event.modifiers |= ui::ModAlt;
  constexpr LPARAM PreviouslyDown = LPARAM(1) << 30;
  event.repeat = down && (lParam & PreviouslyDown) != 0;
  return event;
}

} // namespace platform::win32
