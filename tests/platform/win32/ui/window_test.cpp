// The Windows backend's window as the system sees it: its style and place, the system menu's
// close item, the messages it turns into form events, and exceptions of the form's handlers.
#include "platform/ui/window.h"
#include "platform/win32/win_support.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace platform::ui;

namespace {

class RecordingForm : public WindowEvents {
public:
  void OnPaint(Canvas& canvas, const Rect& dirty) override {
    if (throwOnPaint)
      throw std::runtime_error("paint failed");
    canvas.FillRect(dirty, MakeColor(255, 255, 255));
  }
  void OnMouse(const MouseEvent& event) override { mouse.push_back(event); }
  void OnKey(const KeyEvent& event) override { keys.push_back(event); }
  void OnChar(char16_t c) override { chars.push_back(c); }
  bool OnCloseRequest() override {
    ++closeRequests;
    return allowClose;
  }
  void OnDpiChanged(int ppi) override { dpiChanges.push_back(ppi); }
  void OnThemeChanged(bool dark) override { themeChanges.push_back(dark); }

  bool throwOnPaint = false;
  bool allowClose = true;
  std::vector<MouseEvent> mouse;
  std::vector<KeyEvent> keys;
  std::u16string chars;
  int closeRequests = 0;
  std::vector<int> dpiChanges;
  std::vector<bool> themeChanges;
};

WindowOptions Options(const char16_t* className) {
  WindowOptions options;
  options.className = className;
  options.caption = u"Test";
  options.clientSize = {300, 200};
  return options;
}

HWND Hwnd(const Window& window) {
  return reinterpret_cast<HWND>(window.Handle());
}

TEST(Win32Window, IsAFixedSizeCaptionedWindowCentredOnTheWorkArea) {
  RecordingForm form;
  auto window = Window::Create(Options(u"KovaWin32Style"), form);
  ASSERT_TRUE(window);
  LONG style = ::GetWindowLongW(Hwnd(*window), GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);

  RECT frame{};
  ::GetWindowRect(Hwnd(*window), &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(
      ::GetMonitorInfoW(::MonitorFromWindow(Hwnd(*window), MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT& work = monitor.rcWork;
  EXPECT_NEAR(frame.left - work.left, work.right - frame.right, 1);
  EXPECT_NEAR(frame.top - work.top, work.bottom - frame.bottom, 1);
}

TEST(Win32Window, ADisabledCloseItemIsGreyedAndRefusesTheSystemClose) {
  RecordingForm form;
  WindowOptions options = Options(u"KovaWin32Close");
  options.closeBox = false;
  auto window = Window::Create(options, form);
  ASSERT_TRUE(window);
  HWND hwnd = Hwnd(*window);
  HMENU menu = ::GetSystemMenu(hwnd, FALSE);
  EXPECT_TRUE(::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); // the close box, Alt+F4
  EXPECT_EQ(form.closeRequests, 0);
  EXPECT_TRUE(::IsWindow(hwnd));

  window->SetCloseEnabled(true);
  EXPECT_FALSE(::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  ::SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(form.closeRequests, 1);
  EXPECT_FALSE(::IsWindow(hwnd));
}

// Alt+F4 is one close request, the system's, and no key of the form: a form that also closed on
// it asked its close question twice.
TEST(Win32Window, AltF4IsOneCloseRequestAndNoKeyOfTheForm) {
  RecordingForm form;
  form.allowClose = false;
  auto window = Window::Create(Options(u"KovaWin32AltF4"), form);
  ASSERT_TRUE(window);
  HWND hwnd = Hwnd(*window);
  constexpr LPARAM AltDown = LPARAM(1) << 29;
  ::SendMessageW(hwnd, WM_SYSKEYDOWN, VK_F4, 1 | AltDown);
  ::SendMessageW(hwnd, WM_SYSKEYUP, VK_F4, 1 | AltDown | (LPARAM(3) << 30));
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    ::DispatchMessageW(&message);
  EXPECT_EQ(form.closeRequests, 1);
  EXPECT_TRUE(form.keys.empty());
  EXPECT_TRUE(::IsWindow(hwnd)); // refused

  window->SetCloseEnabled(false);
  ::SendMessageW(hwnd, WM_SYSKEYDOWN, VK_F4, 1 | AltDown);
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    ::DispatchMessageW(&message);
  EXPECT_EQ(form.closeRequests, 1);
}

TEST(Win32Window, FollowsADpiChangeToTheSuggestedRectangle) {
  RecordingForm form;
  auto window = Window::Create(Options(u"KovaWin32Dpi"), form);
  ASSERT_TRUE(window);
  RECT suggested{100, 50, 100 + 500, 50 + 400};
  ::SendMessageW(Hwnd(*window), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(form.dpiChanges, std::vector<int>{144});
  EXPECT_EQ(window->Ppi(), 144);
  RECT frame{};
  ::GetWindowRect(Hwnd(*window), &frame);
  EXPECT_EQ(frame.left, 100);
  EXPECT_EQ(frame.top, 50);
  EXPECT_EQ(frame.right - frame.left, 500);
  EXPECT_EQ(frame.bottom - frame.top, 400);
}

TEST(Win32Window, FollowsTheAppsThemeSetting) {
  RecordingForm form;
  auto window = Window::Create(Options(u"KovaWin32Theme"), form);
  ASSERT_TRUE(window);
  const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  HKEY personalize = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &personalize, nullptr),
            ERROR_SUCCESS);
  DWORD light = 0;
  ::RegSetValueExW(personalize, L"AppsUseLightTheme", 0, REG_DWORD,
                   reinterpret_cast<const BYTE*>(&light), sizeof(light));
  EXPECT_TRUE(AppsUseDarkTheme());
  ::SendMessageW(Hwnd(*window), WM_SETTINGCHANGE, 0,
                 reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
  ::SendMessageW(Hwnd(*window), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"));
  ::RegDeleteValueW(personalize, L"AppsUseLightTheme");
  ::RegCloseKey(personalize);
  EXPECT_EQ(form.themeChanges, std::vector<bool>{true});
  EXPECT_FALSE(AppsUseDarkTheme()); // no setting: light
  window->SetDarkTitleBar(true);    // without composition it changes nothing, and never fails
}

TEST(Win32Window, TranslatesMouseAndKeyboardMessages) {
  RecordingForm form;
  auto window = Window::Create(Options(u"KovaWin32Input"), form);
  ASSERT_TRUE(window);
  HWND hwnd = Hwnd(*window);
  ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(10, 20));
  ::SendMessageW(hwnd, WM_RBUTTONDBLCLK, 0, MAKELPARAM(-3, 5));
  POINT screen{30, 40};
  ::ClientToScreen(hwnd, &screen);
  ::SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(-120)),
                 MAKELPARAM(screen.x, screen.y));
  ASSERT_EQ(form.mouse.size(), 3u);
  EXPECT_EQ(form.mouse[0].kind, MouseEvent::Kind::Down);
  EXPECT_EQ(form.mouse[0].button, MouseButton::Left);
  EXPECT_EQ(form.mouse[0].position, (Point{10, 20}));
  EXPECT_EQ(form.mouse[0].modifiers, ModShift);
  EXPECT_EQ(form.mouse[1].kind, MouseEvent::Kind::DoubleClick);
  EXPECT_EQ(form.mouse[1].button, MouseButton::Right);
  EXPECT_EQ(form.mouse[1].position, (Point{-3, 5}));
  EXPECT_EQ(form.mouse[2].kind, MouseEvent::Kind::Wheel);
  EXPECT_EQ(form.mouse[2].position, (Point{30, 40}));
  EXPECT_EQ(form.mouse[2].wheelDelta, -120);
  EXPECT_EQ(form.mouse[2].modifiers, ModControl);

  constexpr LPARAM AltHeld = LPARAM(1) << 29, Repeated = LPARAM(1) << 30;
  ::SendMessageW(hwnd, WM_KEYDOWN, VK_TAB, 1);
  ::SendMessageW(hwnd, WM_KEYDOWN, VK_DOWN, 1 | Repeated);
  ::SendMessageW(hwnd, WM_SYSKEYDOWN, 'N', 1 | AltHeld);
  ::SendMessageW(hwnd, WM_KEYUP, VK_TAB, 1);
  ::SendMessageW(hwnd, WM_CHAR, L'ж', 1);
  ASSERT_EQ(form.keys.size(), 4u);
  EXPECT_EQ(form.keys[0].virtualKey, VkTab);
  EXPECT_FALSE(form.keys[0].repeat);
  EXPECT_TRUE(form.keys[1].repeat);
  EXPECT_EQ(form.keys[2].virtualKey, 'N');
  EXPECT_EQ(form.keys[2].modifiers, ModAlt);
  EXPECT_EQ(form.keys[3].kind, KeyEvent::Kind::Up);
  EXPECT_EQ(form.chars, u"ж");
}

TEST(Win32Window, AnExceptionOfTheFormComesBackFromTheCallThatEnteredWindows) {
  RecordingForm form;
  auto window = Window::Create(Options(u"KovaWin32Throw"), form);
  ASSERT_TRUE(window);
  window->Show(true);
  window->Update();
  form.throwOnPaint = true;
  window->Invalidate();
  EXPECT_THROW(window->Update(), std::runtime_error);
  form.throwOnPaint = false;
  window->Invalidate();
  EXPECT_NO_THROW(window->Update());
}

} // namespace
