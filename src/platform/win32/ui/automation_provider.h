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

// What the MinGW headers leave out of UI Automation's interface: the two pattern interfaces
// the controls offer, as UI Automation defines them. Never in an anonymous namespace: the
// optimiser takes a type of one file alone for one nothing else implements or calls, and
// drops its methods.
struct UiaInvokeProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};
struct UiaToggleProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ToggleState(int* state) = 0; // 0 off, 1 on
};
inline constexpr GUID IidInvokeProvider = {
    0x54fcb24b, 0xe18e, 0x47a2, {0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2}};
inline constexpr GUID IidToggleProvider = {
    0x56d00bd0, 0xc4f4, 0x433c, {0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e, 0x08, 0x92}};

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
