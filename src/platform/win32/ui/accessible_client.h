// The client area of a form's window as assistive technology sees it through MSAA: one
// IAccessible whose simple children (child ids 1..N) are the self-drawn controls the form
// describes, with role, name, value, state, keyboard shortcut, location and default action.
// Windows' UI Automation reaches the same tree through its MSAA proxy, and Wine's oleacc
// answers AccessibleObjectFromWindow with it.
//
// Threading: the window's thread; the object is handed out by WM_GETOBJECT and called by the
// system on that thread (cross-process clients through the marshaller of LresultFromObject).
#pragma once

#include "platform/ui/accessibility.h"
#include "platform/win32/win_support.h"

#include <string>
#include <vector>

namespace platform::win32 {

using platform::ui::AccessibleNode;
using platform::ui::AccessibleRole;
using platform::ui::CheckState;
using platform::ui::Rect;

// What the window gives its accessible object.
class AccessibleSource {
public:
  virtual ~AccessibleSource() = default;
  // The controls now, in the form's order.
  virtual std::vector<AccessibleNode> AccessibleNodes() = 0;
  // Runs the default action of the named control (a click) once the caller has returned:
  // a button may open a modal dialog, which must not run inside the client's call.
  virtual void PostDefaultAction(const std::u16string& name) = 0;
};

// What MSAA and UI Automation both answer from:
// the controls a person can see (hidden pages and their controls left out), read anew on each
// question so that the answers follow the form;
std::vector<AccessibleNode> VisibleNodes(AccessibleSource& source);
// the index of the topmost of them at a point of the window's screen coordinates, -1 where
// none is, -2 outside the client area;
int ControlAtScreenPoint(HWND hwnd, const std::vector<AccessibleNode>& nodes, POINT screen);
// whether the keyboard is in the window or one of its native children.
bool HasKeyboardFocus(HWND hwnd);

class ClientAccessible;

// The window's reference to its accessible object. Clients may keep theirs after the window
// is gone: the object is then disconnected and answers every call with CO_E_OBJNOTCONNECTED.
class AccessibleClient {
public:
  AccessibleClient(HWND hwnd, AccessibleSource& source);
  ~AccessibleClient();
  AccessibleClient(const AccessibleClient&) = delete;
  AccessibleClient& operator=(const AccessibleClient&) = delete;

  // The answer to WM_GETOBJECT for OBJID_CLIENT.
  LRESULT Answer(WPARAM wParam);

private:
  ClientAccessible* object_;
};

} // namespace platform::win32
