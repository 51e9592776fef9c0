// A form's window as a screen reader reads it through MSAA: the client object from
// AccessibleObjectFromWindow, its children listed by AccessibleChildren with the role, name,
// state, shortcut and place of each control, hit testing, the default action run as a click,
// and a client that outlives the window.
#include "platform/ui/window.h"
#include "platform/win32/win_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

class DescribedForm : public WindowEvents {
public:
  void OnPaint(Canvas& canvas, const Rect& dirty) override {
    canvas.FillRect(dirty, MakeColor(255, 255, 255));
  }
  void OnMouse(const MouseEvent& event) override {
    if (event.kind == MouseEvent::Kind::Up)
      clicks.push_back(event.position);
  }
  std::vector<AccessibleNode> DescribeControls() override { return nodes; }

  std::vector<AccessibleNode> nodes;
  std::vector<Point> clicks;
};

AccessibleNode Node(const char16_t* name, AccessibleRole role, const char16_t* text, Rect bounds) {
  AccessibleNode node;
  node.name = name;
  node.role = role;
  node.text = text;
  node.bounds = bounds;
  return node;
}

struct Released {
  void operator()(IUnknown* p) const { p->Release(); }
};

std::u16string Text(BSTR text) {
  std::u16string out = text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : u"";
  ::SysFreeString(text);
  return out;
}

VARIANT Child(LONG id) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

class AccessibleClientTest : public ::testing::Test {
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
    AccessibleNode off = Node(u"CB2", AccessibleRole::CheckBox, u"Start menu", {20, 50, 200, 70});
    off.defaultAction = u"Toggle";
    off.checked = CheckState::Unchecked;
    off.enabled = false;
    AccessibleNode hidden = Node(u"L9", AccessibleRole::Text, u"Another page", {0, 0, 50, 10});
    hidden.visible = false;
    AccessibleNode edit = Node(u"PathEdit", AccessibleRole::Edit, u"C:\\KOVA", {20, 80, 260, 100});
    edit.focusable = true;
    form.nodes = {box, hidden, off, edit, next};

    WindowOptions options;
    options.className = u"KovaWin32Accessible";
    options.caption = u"KOVA Setup";
    options.clientSize = {300, 200};
    window = Window::Create(options, form);
    ASSERT_TRUE(window);
    hwnd = reinterpret_cast<HWND>(window->Handle());
    window->Show(true);
    window->Activate();
    IAccessible* object = nullptr;
    ASSERT_EQ(::AccessibleObjectFromWindow(hwnd, DWORD(OBJID_CLIENT), IID_IAccessible,
                                           reinterpret_cast<void**>(&object)),
              S_OK);
    client.reset(object);
  }
  void TearDown() override {
    client.reset();
    window.reset();
    ::CoUninitialize();
  }

  LONG State(LONG id) {
    VARIANT state;
    EXPECT_EQ(client->get_accState(Child(id), &state), S_OK);
    return state.vt == VT_I4 ? state.lVal : -1;
  }
  LONG Role(LONG id) {
    VARIANT role;
    EXPECT_EQ(client->get_accRole(Child(id), &role), S_OK);
    return role.vt == VT_I4 ? role.lVal : -1;
  }
  std::u16string Name(LONG id) {
    BSTR name = nullptr;
    client->get_accName(Child(id), &name);
    return Text(name);
  }

  DescribedForm form;
  std::unique_ptr<Window> window;
  HWND hwnd = nullptr;
  std::unique_ptr<IAccessible, Released> client;
};

} // namespace

TEST_F(AccessibleClientTest, ListsTheVisibleControlsWithRoleNameAndState) {
  LONG count = 0;
  ASSERT_EQ(client->get_accChildCount(&count), S_OK);
  ASSERT_EQ(count, 4) << "the hidden label is left out";
  std::vector<VARIANT> children(static_cast<size_t>(count));
  LONG obtained = 0;
  ASSERT_TRUE(SUCCEEDED(::AccessibleChildren(client.get(), 0, count, children.data(), &obtained)));
  ASSERT_EQ(obtained, count);
  for (LONG i = 0; i < count; ++i)
    EXPECT_TRUE(children[size_t(i)].vt == VT_I4 && children[size_t(i)].lVal == i + 1)
        << "simple elements by child id";

  struct Expected {
    std::u16string name;
    LONG role, set, clear;
    std::u16string action, shortcut;
  };
  const std::vector<Expected> expected = {
      {u"Desktop", ROLE_SYSTEM_CHECKBUTTON, STATE_SYSTEM_CHECKED | STATE_SYSTEM_FOCUSABLE,
       STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_FOCUSED, u"Toggle", u""},
      {u"Start menu", ROLE_SYSTEM_CHECKBUTTON, STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_CHECKED,
       u"Toggle", u""},
      {u"", ROLE_SYSTEM_TEXT, STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_FOCUSED, u"", u""},
      {u"Next >", ROLE_SYSTEM_PUSHBUTTON,
       STATE_SYSTEM_FOCUSED | STATE_SYSTEM_DEFAULT | STATE_SYSTEM_FOCUSABLE,
       STATE_SYSTEM_UNAVAILABLE, u"Press", u"Alt+N"},
  };
  for (LONG id = 1; id <= count; ++id) {
    const Expected& e = expected[size_t(id - 1)];
    EXPECT_EQ(Name(id), e.name) << id;
    EXPECT_EQ(Role(id), e.role) << id;
    const LONG state = State(id);
    EXPECT_EQ(state & e.set, e.set) << id;
    EXPECT_EQ(state & e.clear, 0) << id;
    BSTR action = nullptr, shortcut = nullptr;
    client->get_accDefaultAction(Child(id), &action);
    client->get_accKeyboardShortcut(Child(id), &shortcut);
    EXPECT_EQ(Text(action), e.action) << id;
    EXPECT_EQ(Text(shortcut), e.shortcut) << id;
  }
  BSTR value = nullptr;
  ASSERT_EQ(client->get_accValue(Child(3), &value), S_OK);
  EXPECT_EQ(Text(value), u"C:\\KOVA") << "an edit's text is its value";

  EXPECT_EQ(Name(CHILDID_SELF), u"KOVA Setup");
  EXPECT_EQ(Role(CHILDID_SELF), ROLE_SYSTEM_CLIENT);
  VARIANT focus;
  ASSERT_EQ(client->get_accFocus(&focus), S_OK);
  EXPECT_TRUE(focus.vt == VT_I4 && focus.lVal == 4) << "Next has the focus";
  IDispatch* parent = nullptr;
  ASSERT_EQ(client->get_accParent(&parent), S_OK);
  ASSERT_NE(parent, nullptr);
  parent->Release();
  VARIANT outside;
  EXPECT_EQ(client->get_accRole(Child(5), &outside), E_INVALIDARG);
}

TEST_F(AccessibleClientTest, LocationAndHitTestAreInScreenCoordinates) {
  POINT origin{0, 0};
  ::ClientToScreen(hwnd, &origin);
  LONG left, top, width, height;
  ASSERT_EQ(client->accLocation(&left, &top, &width, &height, Child(4)), S_OK);
  EXPECT_EQ(left, origin.x + 200);
  EXPECT_EQ(top, origin.y + 150);
  EXPECT_EQ(width, 80);
  EXPECT_EQ(height, 25);

  struct Case {
    POINT client;
    VARTYPE vt;
    LONG id;
  };
  for (const Case& c : {Case{{30, 30}, VT_I4, 1}, Case{{240, 160}, VT_I4, 4},
                        Case{{290, 190}, VT_I4, CHILDID_SELF}, Case{{-5, 10}, VT_EMPTY, 0}}) {
    VARIANT hit;
    client->accHitTest(origin.x + c.client.x, origin.y + c.client.y, &hit);
    EXPECT_EQ(hit.vt, c.vt) << c.client.x << "," << c.client.y;
    if (hit.vt == VT_I4) {
      EXPECT_EQ(hit.lVal, c.id) << c.client.x << "," << c.client.y;
    }
  }

  VARIANT next;
  ASSERT_EQ(client->accNavigate(NAVDIR_FIRSTCHILD, Child(CHILDID_SELF), &next), S_OK);
  EXPECT_EQ(next.lVal, 1);
  ASSERT_EQ(client->accNavigate(NAVDIR_NEXT, Child(1), &next), S_OK);
  EXPECT_EQ(next.lVal, 2);
  EXPECT_EQ(client->accNavigate(NAVDIR_NEXT, Child(4), &next), S_FALSE) << "after the last";
}

TEST_F(AccessibleClientTest, TheDefaultActionIsAClickOnceTheCallerHasReturned) {
  ASSERT_EQ(client->accDoDefaultAction(Child(4)), S_OK);
  EXPECT_TRUE(form.clicks.empty()) << "not inside the client's call";
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    ::DispatchMessageW(&message);
  ASSERT_EQ(form.clicks.size(), 1u);
  EXPECT_EQ(form.clicks[0].x, 240);
  EXPECT_EQ(form.clicks[0].y, 162);

  EXPECT_EQ(client->accDoDefaultAction(Child(2)), E_FAIL) << "a disabled box";
  EXPECT_EQ(client->accDoDefaultAction(Child(3)), DISP_E_MEMBERNOTFOUND) << "no action";
}

TEST_F(AccessibleClientTest, AClientThatOutlivesTheWindowIsToldItIsGone) {
  window.reset();
  LONG count = 0;
  EXPECT_EQ(client->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  BSTR name = nullptr;
  EXPECT_EQ(client->get_accName(Child(1), &name), CO_E_OBJNOTCONNECTED);
}
