// The rich viewer's text on Windows at the form's scale: the line pitch the native control
// draws, measured where it puts its lines, in a session at 96 PPI with the form moved to 144,
// and in a session whose own PPI is 144.
#ifdef _WIN32
#include "platform/win32/win_support.h"
#include "toolkit/controls/form.h"
#include "toolkit/controls/memo.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace zut::ui;

namespace {

std::unique_ptr<TZUTForm> RealForm() {
  TFormOptions options;
  options.caption = u"Viewer";
  options.clientSize = {640, 480};
  return std::make_unique<TZUTForm>(options);
}

// The distance between the tops of the viewer's second and first lines, in pixels.
int LinePitch(TZUTForm& form) {
  HWND formWindow = reinterpret_cast<HWND>(form.Window().Handle());
  HWND viewer = ::FindWindowExW(formWindow, nullptr, MSFTEDIT_CLASS, nullptr);
  if (!viewer)
    return 0;
  auto top = [&](WPARAM line) {
    LRESULT first = ::SendMessageW(viewer, EM_LINEINDEX, line, 0);
    POINTL place{};
    ::SendMessageW(viewer, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&place), first);
    return int(place.y);
  };
  return top(1) - top(0);
}

struct Scoped {
  ScopedWindowFactory windows{
      [](const platform::ui::WindowOptions& options, platform::ui::WindowEvents& events) {
        return platform::ui::Window::Create(options, events);
      }};
};

std::unique_ptr<TZUTForm> FormWithSummary(TZUTRichViewer*& viewer) {
  auto form = RealForm();
  viewer = &form->Add<TZUTRichViewer>();
  viewer->SetBounds(28, 22, 584, 300);
  viewer->SetText(u"Destination folder\r\nC:\\Program Files\\KOVA\\\r\nShortcuts");
  form->Show();
  return form;
}

int SystemPpi() {
  HDC screen = ::GetDC(nullptr);
  int ppi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return ppi;
}

// The pitch a form opened in a session at `ppi` measures: this program again, with the
// session's PPI in the registry for its start (the system reads it once, when a process starts).
int PitchInSessionAt(int ppi) {
  HKEY desktop = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, &desktop) != ERROR_SUCCESS)
    return -1;
  DWORD saved = 0, size = sizeof(saved), type = 0;
  bool had = ::RegQueryValueExW(desktop, L"LogPixels", nullptr, &type,
                                reinterpret_cast<BYTE*>(&saved), &size) == ERROR_SUCCESS &&
             type == REG_DWORD;
  DWORD value = DWORD(ppi);
  ::RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof(value));

  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) +
                         L"\" --gtest_filter=Win32RichViewer.MeasuresItsPitchForTheSession";
  ::SetEnvironmentVariableW(L"KOVA_VIEWER_PITCH", L"1");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  DWORD code = DWORD(-1);
  if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
    ::WaitForSingleObject(process.hProcess, 60000);
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  ::SetEnvironmentVariableW(L"KOVA_VIEWER_PITCH", nullptr);
  if (had)
    ::RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&saved),
                     sizeof(saved));
  else
    ::RegDeleteValueW(desktop, L"LogPixels");
  ::RegCloseKey(desktop);
  return int(code);
}

} // namespace

// Run by PitchInSessionAt in a process of its own: the exit code is the session's PPI times
// 1000 plus the pitch.
TEST(Win32RichViewer, MeasuresItsPitchForTheSession) {
  if (!std::getenv("KOVA_VIEWER_PITCH"))
    GTEST_SKIP() << "measures for the test below, in a process of its own";
  Scoped real;
  TZUTRichViewer* viewer = nullptr;
  auto form = FormWithSummary(viewer);
  int pitch = LinePitch(*form);
  form.reset();
  std::exit(SystemPpi() * 1000 + pitch);
}

TEST(Win32RichViewer, TextGrowsWithTheFormsScaleOnce) {
  Scoped real;
  ASSERT_EQ(SystemPpi(), 96) << "the tests' session runs at 96 PPI";
  TZUTRichViewer* viewer = nullptr;
  auto form = FormWithSummary(viewer);
  const int pitch96 = LinePitch(*form);
  ASSERT_GT(pitch96, 8);

  // The form moved to a 144 PPI monitor: the control still draws at the session's 96.
  HWND hwnd = reinterpret_cast<HWND>(form->Window().Handle());
  RECT suggested{0, 0, 980, 760};
  ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  ASSERT_EQ(viewer->Zoom(), 150);
  const int moved = LinePitch(*form);
  EXPECT_NEAR(moved, pitch96 * 3 / 2, 1) << "96 PPI: " << pitch96;
  ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(LinePitch(*form), pitch96);
  form.reset();

  // A session at 144 PPI: the control scales its points by the session's PPI itself.
  const char* throwaway = std::getenv("KOVA_THROWAWAY_PREFIX");
  if (!throwaway || std::string(throwaway) != "1")
    GTEST_SKIP() << "changes the user's PPI: only in a throwaway Wine prefix";
  int result = PitchInSessionAt(144);
  ASSERT_EQ(result / 1000, 144) << "the session's PPI did not reach the measuring process";
  EXPECT_NEAR(result % 1000, pitch96 * 3 / 2, 1) << "96 PPI: " << pitch96;
}
#endif
