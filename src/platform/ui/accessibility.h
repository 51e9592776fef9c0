// What a window tells assistive technology and test drivers about the controls it draws itself:
// role, name, state, bounds and default action of each. The host backend serves it to
// `setup-host ui` across processes; the Windows backend to UI Automation and MSAA.
#pragma once

#include "platform/ui/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::ui {

enum class AccessibleRole {
  Pane,
  Text,
  Link,
  Button,
  CheckBox,
  RadioButton,
  Edit,
  Document, // the rich viewer, the memo
  ProgressBar,
  Image,
  ComboBox,
  Group,
};

enum class CheckState { NotCheckable, Unchecked, Checked };

struct AccessibleNode {
  // The control's component name, or "CLASS#N" for the N-th unnamed control of its class on
  // the window (from 1, in creation order): what `setup-host ui` addresses it by.
  std::u16string name;
  std::u16string className; // the toolkit class, e.g. "TZUTButton"
  AccessibleRole role = AccessibleRole::Pane;
  // The caption (with the "&" of an access key removed) or the text of an edit or viewer.
  std::u16string text;
  std::u16string defaultAction; // "Press", "Toggle", "Open link", ... empty for none
  Rect bounds;                  // client coordinates of the window, device pixels
  bool visible = true;
  bool enabled = true;
  bool focused = false;
  bool focusable = false;
  bool isDefault = false; // the default button
  bool expanded = false;  // a combo box whose list is dropped down
  CheckState checked = CheckState::NotCheckable;
  char16_t accessKey = 0; // the underlined letter, upper case; 0 for none
  // A list's items by their text, and the selected one (-1 for none).
  std::vector<std::u16string> items;
  int selectedIndex = -1;
};

} // namespace platform::ui
