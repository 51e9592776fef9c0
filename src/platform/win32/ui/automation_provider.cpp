#include "platform/win32/ui/automation_provider.h"

#include <atomic>
#include <type_traits>
#include <vector>

namespace platform::win32 {

namespace {

// The control types, the toggle states and the focus event, which the MinGW headers leave out.
enum ControlType : int {
  ButtonControl = 50000,
  CheckBoxControl = 50002,
  ComboBoxControl = 50003,
  EditControl = 50004,
  HyperlinkControl = 50005,
  ImageControl = 50006,
  ProgressBarControl = 50012,
  RadioButtonControl = 50013,
  TextControl = 50020,
  GroupControl = 50026,
  DocumentControl = 50030,
  PaneControl = 50033,
};
enum ToggleStateValue : int { ToggleOff = 0, ToggleOn = 1 };
constexpr EVENTID FocusChangedEvent = 20005;

int ControlTypeOf(AccessibleRole role) {
  switch (role) {
  case AccessibleRole::Pane:
    return PaneControl;
  case AccessibleRole::Text:
    return TextControl;
  case AccessibleRole::Link:
    return HyperlinkControl;
  case AccessibleRole::Button:
    return ButtonControl;
  case AccessibleRole::CheckBox:
    return CheckBoxControl;
  case AccessibleRole::RadioButton:
    return RadioButtonControl;
  case AccessibleRole::Edit:
    return EditControl;
  case AccessibleRole::Document:
    return DocumentControl;
  case AccessibleRole::ProgressBar:
    return ProgressBarControl;
  case AccessibleRole::Image:
    return ImageControl;
  case AccessibleRole::ComboBox:
    return ComboBoxControl;
  case AccessibleRole::Group:
    return GroupControl;
  }
  return PaneControl;
}

// A press runs the default action; a box's default action toggles it.
bool Invokable(const AccessibleNode& node) {
  return !node.defaultAction.empty() && node.checked == CheckState::NotCheckable;
}
bool Toggleable(const AccessibleNode& node) {
  return !node.defaultAction.empty() && node.role == AccessibleRole::CheckBox;
}

// The calls of uiautomationcore.dll the provider makes, from the library loaded for the
// process; null where the system lacks them.
struct AutomationFunctions {
  using ReturnRawElementProvider = LRESULT(WINAPI*)(HWND, WPARAM, LPARAM,
                                                    IRawElementProviderSimple*);
  using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
  using RaiseAutomationEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, EVENTID);
  using RaisePropertyChangedEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, PROPERTYID,
                                                     VARIANT, VARIANT);
  using ClientsAreListening = BOOL(WINAPI*)();

  AutomationFunctions() {
    HMODULE library = ::LoadLibraryW(L"uiautomationcore.dll"); // kept for the process
    if (!library)
      return;
    auto get = [library](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
          reinterpret_cast<void*>(::GetProcAddress(library, name)));
    };
    get(returnRawElementProvider, "UiaReturnRawElementProvider");
    get(hostProviderFromHwnd, "UiaHostProviderFromHwnd");
    get(raiseAutomationEvent, "UiaRaiseAutomationEvent");
    get(raisePropertyChangedEvent, "UiaRaiseAutomationPropertyChangedEvent");
    get(clientsAreListening, "UiaClientsAreListening");
  }
  bool Listening() const { return clientsAreListening != nullptr && clientsAreListening(); }

  ReturnRawElementProvider returnRawElementProvider = nullptr;
  HostProviderFromHwnd hostProviderFromHwnd = nullptr;
  RaiseAutomationEvent raiseAutomationEvent = nullptr;
  RaisePropertyChangedEvent raisePropertyChangedEvent = nullptr;
  ClientsAreListening clientsAreListening = nullptr;
};

const AutomationFunctions& Functions() {
  static const AutomationFunctions functions;
  return functions;
}

HRESULT ReturnString(const std::u16string& text, VARIANT* out) {
  out->vt = VT_BSTR;
  out->bstrVal =
      ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), UINT(text.size()));
  return out->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
}
void ReturnBool(bool value, VARIANT* out) {
  out->vt = VT_BOOL;
  out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}
void ReturnInt(int value, VARIANT* out) {
  out->vt = VT_I4;
  out->lVal = value;
}

// The toolkit's name for UI Automation's framework property.
constexpr char16_t FrameworkName[] = u"ZUT";

} // namespace

class AutomationElement;

// The fragment root: the form's client area, hosted by the window's own provider.
class AutomationRoot final : public IRawElementProviderSimple,
                             public IRawElementProviderFragment,
                             public IRawElementProviderFragmentRoot {
public:
  AutomationRoot(HWND hwnd, AccessibleSource& source) : hwnd_(hwnd), source_(&source) {}

  void Disconnect() { source_ = nullptr; }
  bool Connected() const { return source_ != nullptr && ::IsWindow(hwnd_); }
  HWND Hwnd() const { return hwnd_; }

  std::vector<AccessibleNode> Nodes() {
    return Connected() ? VisibleNodes(*source_) : std::vector<AccessibleNode>();
  }
  // The visible control of that name, or false when it is gone or hidden.
  bool Find(const std::u16string& name, AccessibleNode& out, size_t* index = nullptr) {
    std::vector<AccessibleNode> nodes = Nodes();
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].name == name) {
        out = std::move(nodes[i]);
        if (index)
          *index = i;
        return true;
      }
    return false;
  }
  void PostDefaultAction(const std::u16string& name) {
    if (source_)
      source_->PostDefaultAction(name);
  }
  // A number that stays with the control's name for the window's life: its runtime id.
  int IdOf(const std::u16string& name) {
    auto [at, added] = ids_.emplace(name, int(ids_.size()) + 1);
    return at->second;
  }
  bool HasKeyboardFocus() const { return win32::HasKeyboardFocus(hwnd_); }
  // The element of a visible control (with a reference), or null.
  IRawElementProviderFragment* Element(const std::u16string& name);
  IRawElementProviderFragment* ElementAt(size_t index) {
    std::vector<AccessibleNode> nodes = Nodes();
    return index < nodes.size() ? Element(nodes[index].name) : nullptr;
  }

  // --- IUnknown ---------------------------------------------------------------------------
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr)
      return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IRawElementProviderSimple)
      *out = static_cast<IRawElementProviderSimple*>(this);
    else if (iid == IID_IRawElementProviderFragment)
      *out = static_cast<IRawElementProviderFragment*>(this);
    else if (iid == IID_IRawElementProviderFragmentRoot)
      *out = static_cast<IRawElementProviderFragmentRoot*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0)
      delete this;
    return left;
  }

  // --- IRawElementProviderSimple ----------------------------------------------------------
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(enum ProviderOptions* options) override {
    if (options == nullptr)
      return E_POINTER;
    *options =
        ProviderOptions(ProviderOptions_ServerSideProvider | ProviderOptions_UseComThreading);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown** pattern) override {
    if (pattern == nullptr)
      return E_POINTER;
    *pattern = nullptr;
    return Connected() ? S_OK : UIA_E_ELEMENTNOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override {
    if (value == nullptr)
      return E_POINTER;
    ::VariantInit(value);
    if (!Connected())
      return UIA_E_ELEMENTNOTAVAILABLE;
    // The host provider gives the window's name, type, place and state.
    if (property == UIA_FrameworkIdPropertyId)
      return ReturnString(FrameworkName, value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override {
    if (host == nullptr)
      return E_POINTER;
    *host = nullptr;
    if (!Connected())
      return UIA_E_ELEMENTNOTAVAILABLE;
    if (!Functions().hostProviderFromHwnd)
      return E_NOTIMPL;
    return Functions().hostProviderFromHwnd(hwnd_, host);
  }

  // --- IRawElementProviderFragment ----------------------------------------------------------
  HRESULT STDMETHODCALLTYPE Navigate(enum NavigateDirection direction,
                                     IRawElementProviderFragment** out) override {
    if (out == nullptr)
      return E_POINTER;
    *out = nullptr;
    if (!Connected())
      return UIA_E_ELEMENTNOTAVAILABLE;
    // The parent and siblings are the window's, which its host provider answers for.
    if (direction == NavigateDirection_FirstChild)
      *out = ElementAt(0);
    else if (direction == NavigateDirection_LastChild) {
      size_t count = Nodes().size();
      *out = count > 0 ? ElementAt(count - 1) : nullptr;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) override {
    if (id == nullptr)
      return E_POINTER;
    *id = nullptr; // a root on a window: the host provider's id is the one
    return Connected() ? S_OK : UIA_E_ELEMENTNOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE get_BoundingRectangle(struct UiaRect* rect) override {
    if (rect == nullptr)
      return E_POINTER;
    *rect = {}; // the host provider's: the window's
    return Connected() ? S_OK : UIA_E_ELEMENTNOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** roots) override {
    if (roots == nullptr)
      return E_POINTER;
    *roots = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFocus() override {
    if (!Connected())
      return UIA_E_ELEMENTNOTAVAILABLE;
    ::SetFocus(hwnd_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** root) override {
    if (root == nullptr)
      return E_POINTER;
    *root = static_cast<IRawElementProviderFragmentRoot*>(this);
    AddRef();
    return S_OK;
  }

  // --- IRawElementProviderFragmentRoot ------------------------------------------------------
  HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y,
                                                     IRawElementProviderFragment** out) override {
    if (out == nullptr)
      return E_POINTER;
    *out = nullptr;
    if (!Connected())
      return UIA_E_ELEMENTNOTAVAILABLE;
    const std::vector<AccessibleNode> nodes = Nodes();
    const int at = ControlAtScreenPoint(hwnd_, nodes, POINT{LONG(x), LONG(y)});
    if (at >= 0) {
      *out = Element(nodes[size_t(at)].name);
    } else if (at == -1) { // on the client area but on no control
      *out = static_cast<IRawElementProviderFragment*>(this);
      AddRef();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
    if (out == nullptr)
      return E_POINTER;
    *out = nullptr;
    if (!Connected())
      return UIA_E_ELEMENTNOTAVAILABLE;
    if (!HasKeyboardFocus())
      return S_OK;
    for (const AccessibleNode& node : Nodes())
      if (node.focused) {
        *out = Element(node.name);
        break;
      }
    return S_OK;
  }

private:
  ~AutomationRoot() = default;

  HWND hwnd_;
  AccessibleSource* source_;
  std::atomic<ULONG> references_{1};
  std::map<std::u16string, int> ids_;
};

// The Invoke and Toggle patterns of a control: its default action, run once the caller has
// returned (a button may open a modal dialog, which must not run inside the client's call).
template <class Interface> class PatternOf : public Interface {
public:
  PatternOf(AutomationRoot& root, std::u16string name) : root_(&root), name_(std::move(name)) {
    root_->AddRef();
  }
  virtual ~PatternOf() { root_->Release(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr)
      return E_POINTER;
    if (iid != IID_IUnknown && iid != Id()) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0)
      delete this;
    return left;
  }

protected:
  virtual const GUID& Id() const = 0;
  // The control, if it is still there; the error to return if not, or if it is disabled.
  HRESULT Find(AccessibleNode& node) {
    if (!root_->Find(name_, node))
      return UIA_E_ELEMENTNOTAVAILABLE;
    return node.enabled ? S_OK : HRESULT(UIA_E_ELEMENTNOTENABLED);
  }
  HRESULT Run(bool (*offered)(const AccessibleNode&)) {
    AccessibleNode node;
    HRESULT found = Find(node);
    if (found != S_OK)
      return found;
    if (!offered(node))
      return E_FAIL;
    root_->PostDefaultAction(name_);
    return S_OK;
  }

  AutomationRoot* root_;
  std::u16string name_;
  std::atomic<ULONG> references_{1};
};

class InvokePattern final : public PatternOf<UiaInvokeProvider> {
public:
  using PatternOf::PatternOf;
  HRESULT STDMETHODCALLTYPE Invoke() override { return Run(Invokable); }

private:
  const GUID& Id() const override { return IidInvokeProvider; }
};

class TogglePattern final : public PatternOf<UiaToggleProvider> {
public:
  using PatternOf::PatternOf;
  HRESULT STDMETHODCALLTYPE Toggle() override { return Run(Toggleable); }
  HRESULT STDMETHODCALLTYPE get_ToggleState(int* state) override {
    if (state == nullptr)
      return E_POINTER;
    AccessibleNode node;
    if (!root_->Find(name_, node))
      return UIA_E_ELEMENTNOTAVAILABLE;
    *state = node.checked == CheckState::Checked ? ToggleOn : ToggleOff;
    return S_OK;
  }

private:
  const GUID& Id() const override { return IidToggleProvider; }
};

// One self-drawn control, known by its name: every question reads the form's controls anew,
// so the answers follow the form, and a control gone since is reported so.
class AutomationElement final : public IRawElementProviderSimple,
                                public IRawElementProviderFragment {
public:
  AutomationElement(AutomationRoot& root, std::u16string name)
      : root_(&root), name_(std::move(name)) {
    root_->AddRef();
  }

  // --- IUnknown ---------------------------------------------------------------------------
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr)
      return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IRawElementProviderSimple)
      *out = static_cast<IRawElementProviderSimple*>(this);
    else if (iid == IID_IRawElementProviderFragment)
      *out = static_cast<IRawElementProviderFragment*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0)
      delete this;
    return left;
  }

  // --- IRawElementProviderSimple ----------------------------------------------------------
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(enum ProviderOptions* options) override {
    if (options == nullptr)
      return E_POINTER;
    *options =
        ProviderOptions(ProviderOptions_ServerSideProvider | ProviderOptions_UseComThreading);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override {
    if (out == nullptr)
      return E_POINTER;
    *out = nullptr;
    AccessibleNode node;
    if (!root_->Find(name_, node))
      return UIA_E_ELEMENTNOTAVAILABLE;
    if (pattern == UIA_InvokePatternId && Invokable(node))
      *out = new InvokePattern(*root_, name_);
    else if (pattern == UIA_TogglePatternId && Toggleable(node))
      *out = new TogglePattern(*root_, name_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override {
    if (value == nullptr)
      return E_POINTER;
    ::VariantInit(value);
    AccessibleNode node;
    if (!root_->Find(name_, node))
      return UIA_E_ELEMENTNOTAVAILABLE;
    // An edit's text is its value and a viewer's its content: neither is the name.
    const bool textIsValue =
        node.role == AccessibleRole::Edit || node.role == AccessibleRole::Document;
    switch (property) {
    case UIA_ControlTypePropertyId:
      ReturnInt(ControlTypeOf(node.role), value);
      return S_OK;
    case UIA_NamePropertyId:
      return textIsValue ? S_OK : ReturnString(node.text, value);
    case UIA_AutomationIdPropertyId:
      return ReturnString(node.name, value);
    case UIA_ClassNamePropertyId:
      return ReturnString(node.className, value);
    case UIA_FrameworkIdPropertyId:
      return ReturnString(FrameworkName, value);
    case UIA_AccessKeyPropertyId:
      if (node.accessKey != 0)
        return ReturnString(u"Alt+" + std::u16string(1, node.accessKey), value);
      return S_OK;
    case UIA_IsEnabledPropertyId:
      ReturnBool(node.enabled, value);
      return S_OK;
    case UIA_IsKeyboardFocusablePropertyId:
      ReturnBool(node.focusable, value);
      return S_OK;
    case UIA_HasKeyboardFocusPropertyId:
      ReturnBool(node.focused && root_->HasKeyboardFocus(), value);
      return S_OK;
    case UIA_IsOffscreenPropertyId:
      ReturnBool(false, value); // hidden controls are not in the tree
      return S_OK;
    case UIA_IsInvokePatternAvailablePropertyId:
      ReturnBool(Invokable(node), value);
      return S_OK;
    case UIA_IsTogglePatternAvailablePropertyId:
      ReturnBool(Toggleable(node), value);
      return S_OK;
    case UIA_ToggleToggleStatePropertyId:
      if (Toggleable(node))
        ReturnInt(node.checked == CheckState::Checked ? ToggleOn : ToggleOff, value);
      return S_OK;
    default:
      return S_OK; // VT_EMPTY: UI Automation's default for the property
    }
  }
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** host) override {
    if (host == nullptr)
      return E_POINTER;
    *host = nullptr; // drawn by the form, not a window of its own
    return S_OK;
  }

  // --- IRawElementProviderFragment ----------------------------------------------------------
  HRESULT STDMETHODCALLTYPE Navigate(enum NavigateDirection direction,
                                     IRawElementProviderFragment** out) override {
    if (out == nullptr)
      return E_POINTER;
    *out = nullptr;
    AccessibleNode node;
    size_t index = 0;
    if (!root_->Find(name_, node, &index))
      return UIA_E_ELEMENTNOTAVAILABLE;
    switch (direction) {
    case NavigateDirection_Parent:
      *out = static_cast<IRawElementProviderFragment*>(root_);
      root_->AddRef();
      break;
    case NavigateDirection_NextSibling:
      *out = root_->ElementAt(index + 1);
      break;
    case NavigateDirection_PreviousSibling:
      *out = index > 0 ? root_->ElementAt(index - 1) : nullptr;
      break;
    default:
      break; // a control has no children of its own
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) override {
    if (id == nullptr)
      return E_POINTER;
    *id = nullptr;
    AccessibleNode node;
    if (!root_->Find(name_, node))
      return UIA_E_ELEMENTNOTAVAILABLE;
    // Unique under the window's own id, which UI Automation puts first.
    const int parts[2] = {UiaAppendRuntimeId, root_->IdOf(name_)};
    *id = ::SafeArrayCreateVector(VT_I4, 0, 2);
    if (*id == nullptr)
      return E_OUTOFMEMORY;
    for (LONG i = 0; i < 2; ++i)
      ::SafeArrayPutElement(*id, &i, const_cast<int*>(&parts[i]));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BoundingRectangle(struct UiaRect* rect) override {
    if (rect == nullptr)
      return E_POINTER;
    *rect = {};
    AccessibleNode node;
    if (!root_->Find(name_, node))
      return UIA_E_ELEMENTNOTAVAILABLE;
    POINT corner{node.bounds.left, node.bounds.top};
    ::ClientToScreen(root_->Hwnd(), &corner);
    *rect = {double(corner.x), double(corner.y), double(node.bounds.Width()),
             double(node.bounds.Height())};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** roots) override {
    if (roots == nullptr)
      return E_POINTER;
    *roots = nullptr;
    return S_OK;
  }
  // The toolkit moves its focus by the user's keys and clicks only; a client that wants a
  // control focused uses its default action or the keyboard.
  HRESULT STDMETHODCALLTYPE SetFocus() override {
    AccessibleNode node;
    if (!root_->Find(name_, node))
      return UIA_E_ELEMENTNOTAVAILABLE;
    return node.focused && root_->HasKeyboardFocus() ? S_OK : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** root) override {
    if (root == nullptr)
      return E_POINTER;
    *root = static_cast<IRawElementProviderFragmentRoot*>(root_);
    root_->AddRef();
    return S_OK;
  }

private:
  ~AutomationElement() { root_->Release(); }

  AutomationRoot* root_;
  std::u16string name_;
  std::atomic<ULONG> references_{1};
};

IRawElementProviderFragment* AutomationRoot::Element(const std::u16string& name) {
  return static_cast<IRawElementProviderFragment*>(new AutomationElement(*this, name));
}

AutomationClient::AutomationClient(HWND hwnd, AccessibleSource& source)
    : root_(new AutomationRoot(hwnd, source)) {}

AutomationClient::~AutomationClient() {
  // UI Automation lets go of what it holds of the window's providers.
  if (Available() && ::IsWindow(root_->Hwnd()))
    Functions().returnRawElementProvider(root_->Hwnd(), 0, 0, nullptr);
  root_->Disconnect();
  root_->Release();
}

bool AutomationClient::Available() {
  const AutomationFunctions& f = Functions();
  return f.returnRawElementProvider != nullptr && f.hostProviderFromHwnd != nullptr;
}

LRESULT AutomationClient::Answer(WPARAM wParam, LPARAM lParam) {
  if (!Available())
    return 0;
  return Functions().returnRawElementProvider(root_->Hwnd(), wParam, lParam,
                                              static_cast<IRawElementProviderSimple*>(root_));
}

IRawElementProviderSimple* AutomationClient::Root() {
  root_->AddRef();
  return static_cast<IRawElementProviderSimple*>(root_);
}

void AutomationClient::AnnounceFocus(const std::u16string& name) {
  const AutomationFunctions& f = Functions();
  if (!f.raiseAutomationEvent || !f.Listening())
    return;
  IRawElementProviderFragment* element = root_->Element(name);
  IRawElementProviderSimple* simple = nullptr;
  if (SUCCEEDED(element->QueryInterface(IID_IRawElementProviderSimple,
                                        reinterpret_cast<void**>(&simple)))) {
    f.raiseAutomationEvent(simple, FocusChangedEvent);
    simple->Release();
  }
  element->Release();
}

void AutomationClient::AnnounceToggle(const std::u16string& name, CheckState before,
                                      CheckState now) {
  const AutomationFunctions& f = Functions();
  if (before == now || before == CheckState::NotCheckable || now == CheckState::NotCheckable ||
      !f.raisePropertyChangedEvent || !f.Listening())
    return;
  IRawElementProviderFragment* element = root_->Element(name);
  IRawElementProviderSimple* simple = nullptr;
  if (SUCCEEDED(element->QueryInterface(IID_IRawElementProviderSimple,
                                        reinterpret_cast<void**>(&simple)))) {
    VARIANT old, current;
    ::VariantInit(&old);
    ::VariantInit(&current);
    ReturnInt(before == CheckState::Checked ? ToggleOn : ToggleOff, &old);
    ReturnInt(now == CheckState::Checked ? ToggleOn : ToggleOff, &current);
    f.raisePropertyChangedEvent(simple, UIA_ToggleToggleStatePropertyId, old, current);
    simple->Release();
  }
  element->Release();
}

} // namespace platform::win32
