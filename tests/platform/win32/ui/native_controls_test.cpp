// The Windows native controls with the keys and notifications the system gives them.
#include "platform/messaging.h"
#include "platform/ui/window.h"
#include "platform/win32/win_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

class QuietForm : public WindowEvents {
public:
  void OnPaint(Canvas&, const Rect&) override {}
};

class Win32NativeControls : public ::testing::Test {
protected:
  void SetUp() override {
    WindowOptions options;
    options.className = u"KovaWin32Native";
    window_ = Window::Create(options, form_);
    ASSERT_TRUE(window_);
    window_->Show(true);
  }
  HWND Child(const wchar_t* className) {
    return ::FindWindowExW(reinterpret_cast<HWND>(window_->Handle()), nullptr, className, nullptr);
  }

  QuietForm form_;
  std::unique_ptr<Window> window_;
};

TEST_F(Win32NativeControls, EditPassesNavigationKeysOnAndReportsTyping) {
  auto edit = window_->CreateEdit();
  ASSERT_TRUE(edit);
  std::vector<KeyEvent> navigation;
  int changes = 0;
  edit->onNavigationKey = [&](const KeyEvent& key) { navigation.push_back(key); };
  edit->onChange = [&] { ++changes; };
  edit->Focus();
  HWND hwnd = Child(L"EDIT");
  ASSERT_EQ(::GetFocus(), hwnd);

  ::SendMessageW(hwnd, WM_CHAR, L'я', 1);
  EXPECT_EQ(edit->Text(), u"я");
  EXPECT_EQ(changes, 1);
  for (WPARAM key : {VK_TAB, VK_RETURN, VK_ESCAPE})
    ::SendMessageW(hwnd, WM_KEYDOWN, key, 1);
  ::SendMessageW(hwnd, WM_CHAR, L'\t', 1);
  ::SendMessageW(hwnd, WM_SYSKEYDOWN, 'B', 1 | (LPARAM(1) << 29));
  ::SendMessageW(hwnd, WM_KEYDOWN, VK_LEFT, 1); // the edit's own
  ASSERT_EQ(navigation.size(), 4u);
  EXPECT_EQ(navigation[0].virtualKey, VkTab);
  EXPECT_EQ(navigation[1].virtualKey, VkReturn);
  EXPECT_EQ(navigation[2].virtualKey, VkEscape);
  EXPECT_EQ(navigation[3].virtualKey, 'B');
  EXPECT_EQ(navigation[3].modifiers, ModAlt);
  EXPECT_EQ(edit->Text(), u"я"); // no tab typed
}

// Keys as the keyboard queues them, taken by the platform's loop: a letter types its character
// and BackSpace deletes one, as a person typing a destination folder expects.
TEST_F(Win32NativeControls, KeysTakenByTheMessageLoopTypeIntoTheEdit) {
  auto edit = window_->CreateEdit();
  ASSERT_TRUE(edit);
  edit->Focus();
  HWND hwnd = Child(L"EDIT");
  ASSERT_EQ(::GetFocus(), hwnd);
  for (WPARAM key : {WPARAM('D'), WPARAM('X'), WPARAM(VK_BACK), WPARAM('1')}) {
    const LPARAM scanCode = LPARAM(::MapVirtualKeyW(UINT(key), MAPVK_VK_TO_VSC)) << 16;
    ::PostMessageW(hwnd, WM_KEYDOWN, key, 1 | scanCode);
    ::PostMessageW(hwnd, WM_KEYUP, key, 1 | scanCode | (LPARAM(3) << 30));
  }
  platform::Message message;
  while (platform::PeekMessage(message))
    platform::DispatchMessage(message);
  EXPECT_EQ(edit->Text(), u"d1");
}

TEST_F(Win32NativeControls, RichViewerReportsAClickedLinkWithItsText) {
  auto viewer = window_->CreateRichViewer();
  ASSERT_TRUE(viewer);
  std::vector<std::u16string> clicked;
  viewer->onLinkClick = [&](const std::u16string& target) { clicked.push_back(target); };
  viewer->SetPlainText(u"See https://example.com/kova now");
  HWND hwnd = Child(MSFTEDIT_CLASS);
  ASSERT_TRUE(hwnd);
  LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
  EXPECT_EQ(style & (ES_READONLY | ES_MULTILINE | WS_VSCROLL | ES_DISABLENOSCROLL),
            ES_READONLY | ES_MULTILINE | WS_VSCROLL | ES_DISABLENOSCROLL);

  auto notify = [&](UINT mouseMessage, LONG first, LONG last) {
    ENLINK link{};
    link.nmhdr.hwndFrom = hwnd;
    link.nmhdr.code = EN_LINK;
    link.msg = mouseMessage;
    link.chrg = {first, last};
    ::SendMessageW(reinterpret_cast<HWND>(window_->Handle()), WM_NOTIFY, 0,
                   reinterpret_cast<LPARAM>(&link));
  };
  notify(WM_LBUTTONUP, 4, 28);
  notify(WM_LBUTTONDOWN, 4, 28); // only the release opens
  notify(WM_LBUTTONUP, 4, 4);    // an empty range is no link
  EXPECT_EQ(clicked, std::vector<std::u16string>{u"https://example.com/kova"});
}

} // namespace
