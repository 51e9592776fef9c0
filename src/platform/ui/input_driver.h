// Drives a window the way a person would, by a control's name: a click is a move, press and
// release at the centre of the control; typing replaces the text as a user who selects all and
// types; a list item is chosen with the keyboard. Tests, `setup-host ui` and the Windows test
// drivers all go through here, so every one of them reaches the controls through the same input
// dispatch as real mouse and keyboard events.
#pragma once

#include "platform/ui/accessibility.h"
#include "platform/ui/input.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

// Where the driver sends its events: the window's own input dispatch.
class InputSink {
public:
  virtual ~InputSink() = default;
  virtual std::vector<AccessibleNode> Describe() = 0;
  virtual void SendMouse(const MouseEvent& event) = 0;
  virtual void SendKey(const KeyEvent& event) = 0;
  virtual void SendChar(char16_t c) = 0;
};

// A key as people write it: "Enter", "Escape", "Tab", "Space", "Backspace", "Delete", "Up",
// "Down", "Left", "Right", "Home", "End", "PageUp", "PageDown", "F4", a letter or digit, each
// with any of the prefixes "Shift+", "Ctrl+", "Alt+". False for a name it does not know.
bool ParseKeyName(std::u16string_view name, KeyEvent& key);

class InputDriver {
public:
  explicit InputDriver(InputSink& sink) : sink_(sink) {}

  // Each returns false with a message in Error() when the control is missing, hidden or
  // disabled, or the item or key is unknown.
  bool Click(std::u16string_view name);
  bool Type(std::u16string_view name, std::u16string_view text);
  // Key down, the character it types (if any, as WM_CHAR would deliver it), key up.
  bool Key(const KeyEvent& key);
  bool Key(std::u16string_view keyName);
  bool Choose(std::u16string_view name, std::u16string_view item);

  // The node of that name (a component name or "CLASS#N"), or null.
  const AccessibleNode* Find(std::u16string_view name);
  const std::u16string& Error() const { return error_; }

private:
  const AccessibleNode* Usable(std::u16string_view name);
  bool Fail(std::u16string message);

  InputSink& sink_;
  std::vector<AccessibleNode> nodes_;
  std::u16string error_;
};

} // namespace platform::ui
