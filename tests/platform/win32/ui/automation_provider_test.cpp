// A form's window as a UI Automation client reads it: the fragment root the window hands out
// for UiaRootObjectId, walked through its own interfaces (children in order, each with its
// control type, name, access key, state and place; Invoke and Toggle as the default action;
// the focus and hit testing), and what the system's UI Automation answers through
// WM_GETOBJECT.
#include "platform/ui/window.h"
#include "platform/win32/ui/automation_provider.h"
#include "platform/win32/win_support.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace platform::ui;
using platform::win32::AccessibleSource;
using platform::win32::AutomationClient;

namespace {

class DescribedForm : public WindowEvents, public AccessibleSource {
public:
  void OnPaint(Canvas& canvas, const Rect& dirty) override {
    canvas.FillRect(dirty, MakeColor(255, 255, 255));
  }
  std::vector<AccessibleNode> DescribeControls() override { return nodes; }
  std::vector<AccessibleNode> AccessibleNodes() override { return nodes; }
  void PostDefaultAction(const std::u16string& name) override { actions.push_back(name); }

  std::vector<AccessibleNode> nodes;
  std::vector<std::u16string> actions;
};

AccessibleNode Node(const char16_t* name, AccessibleRole role, const char16_t* text, Rect bounds) {
  AccessibleNode node;
  node.name = name;
  node.role = role;
  node.text = text;
  node.bounds = bounds;
  return node;
}

template <class T> struct Ref {
  T* p = nullptr;
  Ref() = default;
  explicit Ref(T* q) : p(q) {}
  Ref(Ref&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
  Ref(const Ref&) = delete;
  ~Ref() {
    if (p)
      p->Release();
  }
  T* operator->() const { return p; }
  T** operator&() { return &p; }
  explicit operator bool() const { return p != nullptr; }
};

template <class T> Ref<T> As(IUnknown* from, REFIID iid) {
  Ref<T> out;
  if (from)
    from->QueryInterface(iid, reinterpret_cast<void**>(&out.p));
  return out;
}

constexpr int ButtonType = 50000, CheckBoxType = 50002, EditType = 50004, TextType = 50020;

struct Element {
  std::u16string automationId, name, accessKey;
  int controlType = 0;
  bool enabled = false, focused = false, focusable = false;
  UiaRect bounds{};
};

VARIANT Property(IRawElementProviderSimple& provider, PROPERTYID id) {
  VARIANT value;
  ::VariantInit(&value);
  EXPECT_EQ(provider.GetPropertyValue(id, &value), S_OK) << id;
  return value;
}
std::u16string Text(IRawElementProviderSimple& provider, PROPERTYID id) {
  VARIANT value = Property(provider, id);
  std::u16string text;
  if (value.vt == VT_BSTR && value.bstrVal)
    text = reinterpret_cast<const char16_t*>(value.bstrVal);
  ::VariantClear(&value);
  return text;
}
bool Flag(IRawElementProviderSimple& provider, PROPERTYID id) {
  VARIANT value = Property(provider, id);
  EXPECT_EQ(value.vt, VT_BOOL) << id;
  return value.vt == VT_BOOL && value.boolVal == VARIANT_TRUE;
}

Element Read(IRawElementProviderFragment& fragment) {
  auto simple = As<IRawElementProviderSimple>(&fragment, IID_IRawElementProviderSimple);
  Element e;
  if (!simple)
    return e;
  e.automationId = Text(*simple.p, UIA_AutomationIdPropertyId);
  e.name = Text(*simple.p, UIA_NamePropertyId);
  e.accessKey = Text(*simple.p, UIA_AccessKeyPropertyId);
  VARIANT type = Property(*simple.p, UIA_ControlTypePropertyId);
  e.controlType = type.vt == VT_I4 ? type.lVal : -1;
  e.enabled = Flag(*simple.p, UIA_IsEnabledPropertyId);
  e.focused = Flag(*simple.p, UIA_HasKeyboardFocusPropertyId);
  e.focusable = Flag(*simple.p, UIA_IsKeyboardFocusablePropertyId);
  EXPECT_EQ(fragment.get_BoundingRectangle(&e.bounds), S_OK);
  return e;
}

// The root's children, first to last by NextSibling, checked against last to first.
std::vector<Element> Children(IRawElementProviderFragment& root) {
  std::vector<Element> forward;
  Ref<IRawElementProviderFragment> child;
  EXPECT_EQ(root.Navigate(NavigateDirection_FirstChild, &child), S_OK);
  while (child) {
    forward.push_back(Read(*child.p));
    Ref<IRawElementProviderFragment> parent;
    EXPECT_EQ(child->Navigate(NavigateDirection_Parent, &parent), S_OK);
    EXPECT_TRUE(parent &&
                As<IRawElementProviderFragmentRoot>(parent.p, IID_IRawElementProviderFragmentRoot));
    Ref<IRawElementProviderFragment> next;
    EXPECT_EQ(child->Navigate(NavigateDirection_NextSibling, &next), S_OK);
    std::swap(child.p, next.p);
  }
  std::vector<std::u16string> backward;
  EXPECT_EQ(root.Navigate(NavigateDirection_LastChild, &child), S_OK);
  while (child) {
    backward.insert(backward.begin(), Read(*child.p).automationId);
    Ref<IRawElementProviderFragment> previous;
    EXPECT_EQ(child->Navigate(NavigateDirection_PreviousSibling, &previous), S_OK);
    std::swap(child.p, previous.p);
  }
  EXPECT_EQ(backward.size(), forward.size());
  for (size_t i = 0; i < forward.size() && i < backward.size(); ++i)
    EXPECT_EQ(backward[i], forward[i].automationId);
  return forward;
}

Ref<IRawElementProviderFragment> Child(IRawElementProviderFragment& root, size_t index) {
  Ref<IRawElementProviderFragment> child;
  root.Navigate(NavigateDirection_FirstChild, &child);
  for (size_t i = 0; i < index && child; ++i) {
    Ref<IRawElementProviderFragment> next;
    child->Navigate(NavigateDirection_NextSibling, &next);
    std::swap(child.p, next.p);
  }
  return Ref<IRawElementProviderFragment>(std::exchange(child.p, nullptr));
}

Ref<IUnknown> Pattern(IRawElementProviderFragment& element, PATTERNID id) {
  auto simple = As<IRawElementProviderSimple>(&element, IID_IRawElementProviderSimple);
  Ref<IUnknown> pattern;
  EXPECT_EQ(simple->GetPatternProvider(id, &pattern), S_OK);
  return Ref<IUnknown>(std::exchange(pattern.p, nullptr));
}

class AutomationProviderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ::CoInitialize(nullptr);
    AccessibleNode next = Node(u"bNext", AccessibleRole::Button, u"Next >", {200, 150, 280, 175});
    next.defaultAction = u"Press";
    next.focusable = next.focused = next.isDefault = true;
    next.accessKey = u'N';
    AccessibleNode box = Node(u"CB1", AccessibleRole::CheckBox, u"Desktop", {20, 20, 200, 40});
    box.defaultAction = u"Toggle";
    box.focusable = true;
    box.checked = CheckState::Checked;
    box.accessKey = u'D';
    AccessibleNode off = Node(u"CB2", AccessibleRole::CheckBox, u"Start menu", {20, 50, 200, 70});
    off.defaultAction = u"Toggle";
    off.checked = CheckState::Unchecked;
    off.enabled = false;
    AccessibleNode hidden = Node(u"L9", AccessibleRole::Text, u"Another page", {0, 0, 50, 10});
    hidden.visible = false;
    AccessibleNode edit = Node(u"PathEdit", AccessibleRole::Edit, u"C:\\KOVA", {20, 80, 260, 100});
    edit.focusable = true;
    AccessibleNode label = Node(u"LB1", AccessibleRole::Text, u"Folder", {20, 105, 100, 120});
    form.nodes = {box, hidden, off, edit, label, next};

    WindowOptions options;
    options.className = u"KovaWin32Automation";
    options.caption = u"KOVA Setup";
    options.clientSize = {300, 200};
    window = Window::Create(options, form);
    ASSERT_TRUE(window);
    hwnd = reinterpret_cast<HWND>(window->Handle());
    window->Show(true);
    window->Activate();
    ASSERT_TRUE(AutomationClient::Available()) << "this system has no UI Automation";
  }
  void TearDown() override {
    window.reset();
    ::CoUninitialize();
  }

  DescribedForm form;
  std::unique_ptr<Window> window;
  HWND hwnd = nullptr;
};

TEST_F(AutomationProviderTest, TheRootListsEveryVisibleControlWithItsTypeNameKeyStateAndPlace) {
  AutomationClient client(hwnd, form);
  Ref<IRawElementProviderSimple> simple(client.Root());
  ProviderOptions options{};
  ASSERT_EQ(simple->get_ProviderOptions(&options), S_OK);
  EXPECT_TRUE(options & ProviderOptions_ServerSideProvider);
  Ref<IRawElementProviderSimple> host;
  EXPECT_EQ(simple->get_HostRawElementProvider(&host), S_OK);
  EXPECT_TRUE(host) << "the window's own provider gives the root its title and frame";
  auto root = As<IRawElementProviderFragment>(simple.p, IID_IRawElementProviderFragment);
  ASSERT_TRUE(root);

  POINT origin{0, 0};
  ::ClientToScreen(hwnd, &origin);
  const std::vector<Element> children = Children(*root.p);
  struct Expected {
    const char16_t *id, *name, *key;
    int type;
    bool enabled, focused, focusable;
    Rect bounds;
  };
  const Expected expected[] = {
      {u"CB1", u"Desktop", u"Alt+D", CheckBoxType, true, false, true, {20, 20, 200, 40}},
      {u"CB2", u"Start menu", u"", CheckBoxType, false, false, false, {20, 50, 200, 70}},
      {u"PathEdit", u"", u"", EditType, true, false, true, {20, 80, 260, 100}},
      {u"LB1", u"Folder", u"", TextType, true, false, false, {20, 105, 100, 120}},
      {u"bNext", u"Next >", u"Alt+N", ButtonType, true, true, true, {200, 150, 280, 175}},
  };
  ASSERT_EQ(children.size(), std::size(expected)) << "the hidden label is left out";
  for (size_t i = 0; i < children.size(); ++i) {
    const Element& e = children[i];
    const Expected& x = expected[i];
    SCOPED_TRACE(std::string(x.id, x.id + std::char_traits<char16_t>::length(x.id)));
    EXPECT_EQ(e.automationId, x.id);
    EXPECT_EQ(e.name, x.name) << "an edit's text is its value, not its name";
    EXPECT_EQ(e.accessKey, x.key);
    EXPECT_EQ(e.controlType, x.type);
    EXPECT_EQ(e.enabled, x.enabled);
    EXPECT_EQ(e.focused, x.focused && ::GetFocus() == hwnd);
    EXPECT_EQ(e.focusable, x.focusable);
    EXPECT_EQ(e.bounds.left, origin.x + x.bounds.left);
    EXPECT_EQ(e.bounds.top, origin.y + x.bounds.top);
    EXPECT_EQ(e.bounds.width, x.bounds.Width());
    EXPECT_EQ(e.bounds.height, x.bounds.Height());
  }

  // Runtime ids: distinct, and the same for the same control asked twice.
  auto runtimeId = [&](size_t index) {
    Ref<IRawElementProviderFragment> child = Child(*root.p, index);
    SAFEARRAY* id = nullptr;
    EXPECT_EQ(child->GetRuntimeId(&id), S_OK);
    std::vector<int> parts;
    if (id) {
      for (LONG i = 0; i < LONG(id->rgsabound[0].cElements); ++i) {
        int part = 0;
        ::SafeArrayGetElement(id, &i, &part);
        parts.push_back(part);
      }
      ::SafeArrayDestroy(id);
    }
    return parts;
  };
  EXPECT_EQ(runtimeId(0).at(0), UiaAppendRuntimeId);
  EXPECT_EQ(runtimeId(0), runtimeId(0));
  EXPECT_NE(runtimeId(0), runtimeId(4));
}

TEST_F(AutomationProviderTest, InvokeAndTogglePressAndTickAsTheDefaultAction) {
  AutomationClient client(hwnd, form);
  Ref<IRawElementProviderSimple> simple(client.Root());
  auto root = As<IRawElementProviderFragment>(simple.p, IID_IRawElementProviderFragment);

  Ref<IRawElementProviderFragment> box = Child(*root.p, 0), off = Child(*root.p, 1),
                                   edit = Child(*root.p, 2), next = Child(*root.p, 4);
  EXPECT_FALSE(Pattern(*box.p, UIA_InvokePatternId)) << "a box toggles";
  EXPECT_FALSE(Pattern(*edit.p, UIA_TogglePatternId));
  EXPECT_FALSE(Pattern(*edit.p, UIA_InvokePatternId));
  EXPECT_FALSE(Pattern(*next.p, UIA_TogglePatternId));

  Ref<IUnknown> toggle = Pattern(*box.p, UIA_TogglePatternId);
  ASSERT_TRUE(toggle);
  auto* ticking = reinterpret_cast<platform::win32::UiaToggleProvider*>(toggle.p);
  int state = -1;
  ASSERT_EQ(ticking->get_ToggleState(&state), S_OK);
  EXPECT_EQ(state, 1); // on
  EXPECT_EQ(ticking->Toggle(), S_OK);
  Ref<IUnknown> disabled = Pattern(*off.p, UIA_TogglePatternId);
  ASSERT_TRUE(disabled);
  EXPECT_EQ(reinterpret_cast<platform::win32::UiaToggleProvider*>(disabled.p)->Toggle(),
            HRESULT(UIA_E_ELEMENTNOTENABLED));

  Ref<IUnknown> invoke = Pattern(*next.p, UIA_InvokePatternId);
  ASSERT_TRUE(invoke);
  EXPECT_EQ(reinterpret_cast<platform::win32::UiaInvokeProvider*>(invoke.p)->Invoke(), S_OK);
  EXPECT_EQ(form.actions, (std::vector<std::u16string>{u"CB1", u"bNext"}));

  // A control gone since (the page changed) is no longer available.
  form.nodes.erase(form.nodes.begin());
  int gone = 0;
  EXPECT_EQ(ticking->get_ToggleState(&gone), HRESULT(UIA_E_ELEMENTNOTAVAILABLE));
  // And a window gone disconnects the root a client still holds.
  auto fragmentRoot =
      As<IRawElementProviderFragmentRoot>(simple.p, IID_IRawElementProviderFragmentRoot);
  window.reset();
  Ref<IRawElementProviderFragment> focus;
  EXPECT_EQ(fragmentRoot->GetFocus(&focus), HRESULT(UIA_E_ELEMENTNOTAVAILABLE));
}

TEST_F(AutomationProviderTest, FocusAndHitTestingFindTheControl) {
  AutomationClient client(hwnd, form);
  Ref<IRawElementProviderSimple> simple(client.Root());
  auto root = As<IRawElementProviderFragmentRoot>(simple.p, IID_IRawElementProviderFragmentRoot);
  ASSERT_TRUE(root);
  ::SetFocus(hwnd);
  Ref<IRawElementProviderFragment> focus;
  ASSERT_EQ(root->GetFocus(&focus), S_OK);
  ASSERT_TRUE(focus);
  EXPECT_EQ(Read(*focus.p).automationId, u"bNext");

  POINT origin{0, 0};
  ::ClientToScreen(hwnd, &origin);
  Ref<IRawElementProviderFragment> hit;
  ASSERT_EQ(root->ElementProviderFromPoint(origin.x + 30, origin.y + 55, &hit), S_OK);
  ASSERT_TRUE(hit);
  EXPECT_EQ(Read(*hit.p).automationId, u"CB2");
  Ref<IRawElementProviderFragment> empty;
  ASSERT_EQ(root->ElementProviderFromPoint(origin.x + 290, origin.y + 5, &empty), S_OK);
  EXPECT_TRUE(As<IRawElementProviderFragmentRoot>(empty.p, IID_IRawElementProviderFragmentRoot))
      << "a point on no control is the root's";
}

// What the system's UI Automation makes of the window: WM_GETOBJECT for UiaRootObjectId
// answered with the window's provider, and, where the system has the client calls, the
// framework the root reports read back through them.
TEST_F(AutomationProviderTest, TheWindowAnswersUiAutomationThroughWmGetObject) {
  LRESULT answer = ::SendMessageW(hwnd, WM_GETOBJECT, 0, LPARAM(UiaRootObjectId));
  EXPECT_NE(answer, 0);
  // The MSAA object is still there for the clients that read only that.
  IAccessible* msaa = nullptr;
  ASSERT_EQ(::AccessibleObjectFromWindow(hwnd, DWORD(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&msaa)),
            S_OK);
  msaa->Release();

  HMODULE core = ::GetModuleHandleW(L"uiautomationcore.dll");
  ASSERT_TRUE(core);
  using NodeFromHandle = HRESULT(WINAPI*)(HWND, void**);
  using GetPropertyValue = HRESULT(WINAPI*)(void*, PROPERTYID, VARIANT*);
  using NodeRelease = BOOL(WINAPI*)(void*);
  auto fromHandle = reinterpret_cast<NodeFromHandle>(
      reinterpret_cast<void*>(::GetProcAddress(core, "UiaNodeFromHandle")));
  auto property = reinterpret_cast<GetPropertyValue>(
      reinterpret_cast<void*>(::GetProcAddress(core, "UiaGetPropertyValue")));
  auto release = reinterpret_cast<NodeRelease>(
      reinterpret_cast<void*>(::GetProcAddress(core, "UiaNodeRelease")));
  if (!fromHandle || !property || !release)
    GTEST_SKIP() << "this system's UI Automation has no node calls for a client";
  // A client is another thread (usually another process): this one keeps serving the window's
  // messages while it asks.
  HRESULT found = E_FAIL, read = E_FAIL;
  std::u16string framework;
  std::atomic<bool> done{false};
  std::thread client([&] {
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    void* node = nullptr;
    found = fromHandle(hwnd, &node);
    if (found == S_OK) {
      VARIANT value;
      ::VariantInit(&value);
      read = property(node, UIA_FrameworkIdPropertyId, &value);
      if (value.vt == VT_BSTR && value.bstrVal)
        framework = reinterpret_cast<const char16_t*>(value.bstrVal);
      ::VariantClear(&value);
      release(node);
    }
    ::CoUninitialize();
    done = true;
  });
  const DWORD start = ::GetTickCount();
  while (!done && ::GetTickCount() - start < 20000) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
      ::DispatchMessageW(&message);
    ::Sleep(5);
  }
  ASSERT_TRUE(done) << "the client got no answer";
  client.join();
  ASSERT_EQ(found, S_OK);
  EXPECT_EQ(read, S_OK);
  EXPECT_EQ(framework, u"ZUT") << "the node reads the window's own provider";
}

} // namespace
