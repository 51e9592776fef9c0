// The client area of a form's window as UI Automation sees it: a fragment root on the window
// (hosted by the window's own provider, which gives it the title bar's name and the frame)
// whose children are the self-drawn controls the form describes, each a fragment with its
// control type, name, access key, state and place, and a button's or box's default action
// through the Invoke or Toggle pattern. MSAA (accessible_client.h) stays beside it for the
// clients and systems that read only that; both read the same nodes.
//
// uiautomationcore.dll is loaded at run time: a system without it (or without the calls the
// provider needs) keeps to MSAA, and WM_GETOBJECT for UiaRootObjectId goes unanswered.
//
// Threading: the window's thread. UI Automation calls the providers on it (the providers ask
// for COM threading); other processes reach them through the system's marshalling.
#pragma once

#include "platform/win32/ui/accessible_client.h"

#include <map>
#include <string>

namespace platform::win32 {

class AutomationRoot;

// The window's reference to its provider. Clients may keep theirs after the window is gone:
// the providers are then disconnected and answer UIA_E_ELEMENTNOTAVAILABLE.
class AutomationClient {
public:
  AutomationClient(HWND hwnd, AccessibleSource& source);
  ~AutomationClient();
  AutomationClient(const AutomationClient&) = delete;
  AutomationClient& operator=(const AutomationClient&) = delete;

  // Whether this system has the UI Automation calls a provider needs.
  static bool Available();

  // The answer to WM_GETOBJECT for UiaRootObjectId.
  LRESULT Answer(WPARAM wParam, LPARAM lParam);
  // The root provider, with a reference for the caller.
  IRawElementProviderSimple* Root();

  // Tells listening clients that the named control took the keyboard focus, or that its check
  // state changed.
  void AnnounceFocus(const std::u16string& name);
  void AnnounceToggle(const std::u16string& name, CheckState before, CheckState now);

private:
  AutomationRoot* root_;
};

} // namespace platform::win32
