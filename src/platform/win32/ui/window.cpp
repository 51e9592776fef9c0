// Windows backend of the UI platform services: a form's top-level window, its painting through
// a memory DC, its input as the interface's neutral events, and the system facts (PPI, theme).
//
// Implemented features:
//   [x] Window: a class per class name (RegisterClassExW), caption, single border, system menu,
//       minimize box; client size scaled by the window's PPI; centred on the work area of the
//       (owner's) monitor; owned windows
//   [x] painting: WM_PAINT into a 32-bit DIB section back buffer (bitmap_canvas.cpp), BitBlt of
//       the dirty rectangle; WM_ERASEBKGND does nothing
//   [x] PPI: GetDpiForWindow when the system has it (else the screen's LOGPIXELSY);
//       WM_DPICHANGED resizes to the suggested rectangle, then OnDpiChanged
//   [x] theme: WM_SETTINGCHANGE "ImmersiveColorSet" -> OnThemeChanged; dark title bar through
//       DwmSetWindowAttribute (attribute 20, else 19 on older Windows 10 builds)
//   [x] timers (WM_TIMER), cursors (WM_SETCURSOR: arrow, hand, I-beam, wait), mouse capture
//   [x] close box: SC_CLOSE greyed in the system menu and refused while disabled; WM_CLOSE ->
//       OnCloseRequest
//   [x] keyboard: WM_KEYDOWN/UP, WM_SYSKEYDOWN/UP (Alt; Alt+F4 and Alt+Space keep their system
//       meaning, Alt+F4 only that), WM_CHAR; the focused native child keeps its focus across
//       deactivation
//   [x] mouse: move, buttons, double clicks, wheel, leave (TrackMouseEvent)
//   [x] activation (WM_ACTIVATE)
//   [x] canvas, fonts and measurement (GDI, "Segoe UI" with a fallback face), PNG (WIC), native
//       edit (EDIT) and rich viewer (RICHEDIT50W): see their files
//   [x] MSAA: WM_GETOBJECT for OBJID_CLIENT answers with the form's controls as the simple
//       children of one IAccessible (accessible_client.cpp); their default action is a click;
//       focus moves and state changes are announced with NotifyWinEvent
//   [x] UI Automation: WM_GETOBJECT for UiaRootObjectId answers with a fragment root whose
//       children are the same controls (automation_provider.cpp), Invoke and Toggle as their
//       default action; focus moves and toggles are raised as UI Automation events
// Missing features:
//   [ ] UI Automation's Value, SelectionItem and ExpandCollapse patterns (edit, radio button,
//       combo box) and setting the focus from a client; MSAA gives the edit's value
//   [ ] horizontal wheel (WM_MOUSEHWHEEL), touch and pen input
#include "platform/ui/window.h"

#include "platform/errors.h"
#include "platform/ui/input_driver.h"
#include "platform/win32/ui/accessible_client.h"
#include "platform/win32/ui/automation_provider.h"
#include "platform/win32/ui/bitmap_canvas.h"
#include "platform/win32/ui/key_events.h"
#include "platform/win32/ui/native_controls.h"
#include "platform/win32/win_support.h"

#include <algorithm>
#include <deque>

namespace platform::ui {
namespace {

// Functions that older Windows versions lack, looked up once.
struct SystemFunctions {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  using GetDpiForSystemFn = UINT(WINAPI*)();
  using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, const void*, DWORD);

  GetDpiForWindowFn getDpiForWindow = nullptr;
  GetDpiForSystemFn getDpiForSystem = nullptr;
  AdjustWindowRectExForDpiFn adjustWindowRectExForDpi = nullptr;
  DwmSetWindowAttributeFn dwmSetWindowAttribute = nullptr;

  SystemFunctions() {
    if (HMODULE user32 = ::GetModuleHandleW(L"user32.dll")) {
      getDpiForWindow = Lookup<GetDpiForWindowFn>(user32, "GetDpiForWindow");
      getDpiForSystem = Lookup<GetDpiForSystemFn>(user32, "GetDpiForSystem");
      adjustWindowRectExForDpi =
          Lookup<AdjustWindowRectExForDpiFn>(user32, "AdjustWindowRectExForDpi");
    }
    if (HMODULE dwmapi = ::LoadLibraryW(L"dwmapi.dll")) // kept for the process
      dwmSetWindowAttribute = Lookup<DwmSetWindowAttributeFn>(dwmapi, "DwmSetWindowAttribute");
  }

  template <typename Fn> static Fn Lookup(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  }
};

const SystemFunctions& System() {
  static const SystemFunctions functions;
  return functions;
}

int ScreenPpi() {
  HDC screen = ::GetDC(nullptr);
  int ppi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen)
    ::ReleaseDC(nullptr, screen);
  return ppi > 0 ? ppi : DefaultPpi;
}

constexpr DWORD WindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD WindowExStyle = 0;
// DwmSetWindowAttribute's DWMWA_USE_IMMERSIVE_DARK_MODE, and its number before Windows 10 20H1.
constexpr DWORD DarkModeAttribute = 20;
constexpr DWORD DarkModeAttributeBefore20H1 = 19;

Point PointFromLParam(LPARAM lParam) {
  return {int(short(LOWORD(lParam))), int(short(HIWORD(lParam)))};
}

// Runs an accessible client's default action once the client's call has returned.
constexpr UINT WmDefaultAction = WM_APP + 0x41;

class Win32Window final : public Window, private win32::AccessibleSource {
public:
  Win32Window(const WindowOptions& options, WindowEvents& events)
      : events_(events), closeEnabled_(options.closeBox), popup_(options.popup) {}

  ~Win32Window() override {
    inDestructor_ = true;
    if (hwnd_)
      ::DestroyWindow(hwnd_);
    ReleaseBuffer();
  }

  bool Create(const WindowOptions& options) {
    std::wstring className = win32::Wide(options.className);
    HINSTANCE module = ::GetModuleHandleW(nullptr);
    if (!win32::RegisterClassOnce(className, Proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                  ::LoadIconW(module, MAKEINTRESOURCEW(1))))
      return false;
    HWND owner = reinterpret_cast<HWND>(options.owner);
    // A popup (a drop-down list, a hint) has a plain border, no caption and never takes the
    // activation from its owner.
    DWORD style = popup_ ? (WS_POPUP | WS_BORDER | WS_CLIPCHILDREN) : WindowStyle;
    DWORD exStyle = popup_ ? (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST) : WindowExStyle;
    if (options.topmost)
      exStyle |= WS_EX_TOPMOST;
    HWND hwnd = ::CreateWindowExW(exStyle, className.c_str(), win32::Wide(options.caption).c_str(),
                                  style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  owner, nullptr, module, this);
    if (!hwnd)
      return false;
    ppi_ = WindowPpi();
    Size client{ScaleByPpi(options.clientSize.width, ppi_),
                ScaleByPpi(options.clientSize.height, ppi_)};
    Size outer = OuterSize(client);
    RECT frame{};
    ::GetWindowRect(hwnd_, &frame);
    POINT position{frame.left, frame.top};
    if (popup_) {
      position = {options.screenPosition.x, options.screenPosition.y};
    } else if (options.centered) {
      HMONITOR monitor = ::MonitorFromWindow(owner ? owner : hwnd_, MONITOR_DEFAULTTONEAREST);
      MONITORINFO info{};
      info.cbSize = sizeof(info);
      if (::GetMonitorInfoW(monitor, &info)) {
        const RECT& work = info.rcWork;
        position.x = work.left + (work.right - work.left - outer.width) / 2;
        position.y = work.top + (work.bottom - work.top - outer.height) / 2;
      }
    }
    ::SetWindowPos(hwnd_, nullptr, position.x, position.y, outer.width, outer.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    if (!closeEnabled_)
      SetCloseEnabled(false);
    return true;
  }

  WindowHandle Handle() const override { return reinterpret_cast<WindowHandle>(hwnd_); }
  int Ppi() const override { return ppi_; }
  Size ClientSize() const override {
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    return {int(client.right - client.left), int(client.bottom - client.top)};
  }
  Point ClientToScreen(Point client) const override {
    POINT p{client.x, client.y};
    ::ClientToScreen(hwnd_, &p);
    return {int(p.x), int(p.y)};
  }
  void SetClientSize(Size size) override {
    Size outer = OuterSize(size);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, outer.width, outer.height,
                   SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  }
  void SetCaption(std::u16string_view caption) override {
    ::SetWindowTextW(hwnd_, win32::Wide(caption).c_str());
  }
  std::u16string Caption() const override {
    std::wstring text(size_t(::GetWindowTextLengthW(hwnd_)) + 1, L'\0');
    int length = ::GetWindowTextW(hwnd_, text.data(), int(text.size()));
    return win32::FromWide(text.data(), size_t(length > 0 ? length : 0));
  }
  void Show(bool visible) override {
    ::ShowWindow(hwnd_, !visible ? SW_HIDE : popup_ ? SW_SHOWNOACTIVATE : SW_SHOW);
    win32::RaiseKeptException();
  }
  bool IsVisible() const override { return ::IsWindowVisible(hwnd_); }
  void SetEnabled(bool enabled) override { ::EnableWindow(hwnd_, enabled); }
  void Activate() override {
    if (::IsIconic(hwnd_))
      ::ShowWindow(hwnd_, SW_RESTORE);
    ::SetForegroundWindow(hwnd_);
    ::SetActiveWindow(hwnd_);
    win32::RaiseKeptException();
  }

  void Invalidate(const Rect* rect) override {
    if (!rect) {
      ::InvalidateRect(hwnd_, nullptr, FALSE);
      return;
    }
    RECT area{rect->left, rect->top, rect->right, rect->bottom};
    ::InvalidateRect(hwnd_, &area, FALSE);
  }
  void Update() override {
    ::UpdateWindow(hwnd_);
    win32::RaiseKeptException();
  }

  void SetTimer(uint32_t id, uint32_t intervalMs) override {
    ::SetTimer(hwnd_, UINT_PTR(id), intervalMs, nullptr);
  }
  void KillTimer(uint32_t id) override { ::KillTimer(hwnd_, UINT_PTR(id)); }

  void FocusClient() override {
    ::SetFocus(hwnd_);
    win32::RaiseKeptException();
  }

  void SetCursor(Cursor cursor) override {
    cursor_ = cursor;
    POINT point{};
    RECT client{};
    if (::GetCursorPos(&point) && ::ScreenToClient(hwnd_, &point) &&
        ::GetClientRect(hwnd_, &client) && ::PtInRect(&client, point))
      ::SetCursor(CursorHandle());
  }
  void SetMouseCapture(bool capture) override {
    if (capture)
      ::SetCapture(hwnd_);
    else if (::GetCapture() == hwnd_)
      ::ReleaseCapture();
  }

  void SetCloseEnabled(bool enabled) override {
    closeEnabled_ = enabled;
    if (HMENU menu = ::GetSystemMenu(hwnd_, FALSE))
      ::EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  }
  void SetDarkTitleBar(bool dark) override {
    auto set = System().dwmSetWindowAttribute;
    if (!set)
      return; // no desktop composition: the title bar is the system's
    BOOL value = dark ? TRUE : FALSE;
    if (FAILED(set(hwnd_, DarkModeAttribute, &value, sizeof(value))))
      set(hwnd_, DarkModeAttributeBefore20H1, &value, sizeof(value));
  }

  void Close() override {
    ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
    win32::RaiseKeptException();
  }
  void Destroy() override {
    if (hwnd_)
      ::DestroyWindow(hwnd_);
    win32::RaiseKeptException();
  }

  std::unique_ptr<NativeEdit> CreateEdit() override { return win32::CreateNativeEdit(hwnd_); }
  std::unique_ptr<NativeRichViewer> CreateRichViewer() override {
    return win32::CreateNativeRichViewer(hwnd_);
  }

private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* self =
          static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      self->hwnd_ = hwnd;
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
      self->accessible_.reset();
      self->automation_.reset();
      if (!self->inDestructor_) {
        // A loop that waits in GetMessage for the window's end must see it even when a sent
        // message (a worker's notification through Synchronize) destroyed the window: nothing
        // else would be posted to wake it.
        PostWakeUp();
        self->Notify([&] { self->events_.OnDestroyed(); });
      }
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (self->inDestructor_)
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
    LRESULT result = 0;
    try {
      if (self->Handle(message, wParam, lParam, result))
        return result;
    } catch (...) {
      win32::KeepProcedureException(hwnd, std::current_exception());
      return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }

  template <typename Fn> void Notify(Fn fn) {
    try {
      fn();
    } catch (...) {
      win32::KeepProcedureException(hwnd_, std::current_exception());
    }
  }

  // True when the message was handled, with its result.
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (win32::HandleNativeControlMessage(message, wParam, lParam, result))
      return true;
    switch (message) {
    case WM_PAINT:
      Paint();
      return true;
    case WM_ERASEBKGND:
      result = 1; // the paint covers everything from the back buffer
      return true;
    case WM_CLOSE:
      if (events_.OnCloseRequest())
        ::DestroyWindow(hwnd_);
      return true;
    case WM_SYSCOMMAND:
      // Alt+F4, the close box and the menu item all arrive here.
      return (wParam & 0xFFF0) == SC_CLOSE && !closeEnabled_;
    case WM_DPICHANGED: {
      ppi_ = LOWORD(wParam);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      events_.OnDpiChanged(ppi_);
      return true;
    }
    case WM_SETTINGCHANGE:
      if (lParam &&
          std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)) == L"ImmersiveColorSet")
        events_.OnThemeChanged(AppsUseDarkTheme());
      return false;
    case WM_TIMER:
      events_.OnTimer(uint32_t(wParam));
      return true;
    case WM_SETCURSOR:
      if (LOWORD(lParam) != HTCLIENT || reinterpret_cast<HWND>(wParam) != hwnd_)
        return false;
      ::SetCursor(CursorHandle());
      result = TRUE;
      return true;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        focusedChild_ = focus && ::IsChild(hwnd_, focus) ? focus : nullptr;
      } else if (HIWORD(wParam)) {
        // Activated while minimized: the focus waits for the restore.
      } else if (focusedChild_ && ::IsWindow(focusedChild_) && ::IsChild(hwnd_, focusedChild_)) {
        ::SetFocus(focusedChild_); // instead of the default, which focuses the window itself
      } else {
        ::SetFocus(hwnd_);
      }
      events_.OnActivate(LOWORD(wParam) != WA_INACTIVE);
      return true;
    case WM_GETOBJECT:
      // The object id is a DWORD even where LPARAM is wider.
      if (LONG(DWORD(lParam)) == UiaRootObjectId) {
        if (!win32::AutomationClient::Available())
          return false;
        if (!automation_)
          automation_ = std::make_unique<win32::AutomationClient>(
              hwnd_, static_cast<win32::AccessibleSource&>(*this));
        result = automation_->Answer(wParam, lParam);
        AnnounceChanges(); // from now on a client listens
        return true;
      }
      if (LONG(DWORD(lParam)) != OBJID_CLIENT)
        return false;
      if (!accessible_)
        accessible_ = std::make_unique<win32::AccessibleClient>(
            hwnd_, static_cast<win32::AccessibleSource&>(*this));
      result = accessible_->Answer(wParam);
      AnnounceChanges(); // from now on a client listens
      return true;
    case WmDefaultAction:
      RunDefaultAction();
      return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
      events_.OnKey(win32::KeyEventFromMessage(message, wParam, lParam));
      AnnounceChanges();
      return true;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // Alt+F4 is the close box's request and nothing else: the system turns it into SC_CLOSE,
      // refused while the close item is greyed. Handed to the form as well, it would ask its
      // close question a second time after a first Cancel.
      if (wParam == VK_F4)
        return false;
      events_.OnKey(win32::KeyEventFromMessage(message, wParam, lParam));
      AnnounceChanges();
      // Alt+Space opens the system menu; other Alt keys are the form's access keys and never
      // enter the menu mode.
      return wParam != VK_SPACE;
    case WM_SYSCHAR:
      return wParam != L' '; // the default would beep for every access key
    case WM_CHAR:
      events_.OnChar(char16_t(wParam));
      return true;
    case WM_MOUSEMOVE:
      if (!trackingLeave_) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd_, 0};
        trackingLeave_ = ::TrackMouseEvent(&track);
      }
      Mouse(MouseEvent::Kind::Move, MouseButton::None, wParam, PointFromLParam(lParam));
      return true;
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      Mouse(MouseEvent::Kind::Leave, MouseButton::None, 0, {});
      return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      Mouse(MouseEvent::Kind::Down, ButtonOf(message), wParam, PointFromLParam(lParam));
      return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      Mouse(MouseEvent::Kind::Up, ButtonOf(message), wParam, PointFromLParam(lParam));
      return true;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      Mouse(MouseEvent::Kind::DoubleClick, ButtonOf(message), wParam, PointFromLParam(lParam));
      return true;
    case WM_MOUSEWHEEL: {
      POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))}; // screen coordinates
      ::ScreenToClient(hwnd_, &point);
      MouseEvent event;
      event.kind = MouseEvent::Kind::Wheel;
      event.position = {int(point.x), int(point.y)};
      event.modifiers = MouseModifiers(LOWORD(wParam));
      event.wheelDelta = short(HIWORD(wParam));
      events_.OnMouse(event);
      return true;
    }
    default:
      return false;
    }
  }

  static MouseButton ButtonOf(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      return MouseButton::Left;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      return MouseButton::Right;
    default:
      return MouseButton::Middle;
    }
  }

  static uint8_t MouseModifiers(WPARAM keys) {
    uint8_t modifiers = 0;
    if (keys & MK_SHIFT)
      modifiers |= ModShift;
    if (keys & MK_CONTROL)
      modifiers |= ModControl;
    return modifiers | (win32::CurrentModifiers() & ModAlt);
  }

  void Mouse(MouseEvent::Kind kind, MouseButton button, WPARAM keys, Point position) {
    MouseEvent event;
    event.kind = kind;
    event.button = button;
    event.position = position;
    event.modifiers = MouseModifiers(keys);
    events_.OnMouse(event);
    if (kind != MouseEvent::Kind::Move)
      AnnounceChanges();
  }

  // --- Accessibility --------------------------------------------------------------------------

  std::vector<AccessibleNode> AccessibleNodes() override { return events_.DescribeControls(); }

  void PostDefaultAction(const std::u16string& name) override {
    pendingActions_.push_back(name);
    ::PostMessageW(hwnd_, WmDefaultAction, 0, 0);
  }

  // The default action is what a person's click does, through the same input dispatch.
  void RunDefaultAction() {
    if (pendingActions_.empty())
      return;
    const std::u16string name = std::move(pendingActions_.front());
    pendingActions_.pop_front();
    if (!::IsWindowEnabled(hwnd_))
      return; // a modal dialog of the form is up: the form takes no input
    class Sink : public InputSink {
    public:
      explicit Sink(Win32Window& window) : window_(window) {}
      std::vector<AccessibleNode> Describe() override { return window_.events_.DescribeControls(); }
      void SendMouse(const MouseEvent& event) override { window_.events_.OnMouse(event); }
      void SendKey(const KeyEvent& event) override { window_.events_.OnKey(event); }
      void SendChar(char16_t c) override { window_.events_.OnChar(c); }

    private:
      Win32Window& window_;
    } sink(*this);
    InputDriver driver(sink);
    // A control gone or disabled since the request is left alone, as a click on it would be.
    (void)driver.Click(name);
    AnnounceChanges();
  }

  // Tells listening clients (once one has asked for the object) which control took the focus
  // and which changed its state, by their child ids, as the system's own controls do.
  void AnnounceChanges() {
    if ((!accessible_ && !automation_) || !hwnd_)
      return;
    std::vector<AccessibleNode> nodes = events_.DescribeControls();
    std::vector<std::pair<std::u16string, uint32_t>> states;
    std::u16string focused;
    LONG focusedId = 0, id = 0;
    for (const AccessibleNode& node : nodes) {
      if (!node.visible)
        continue;
      ++id;
      states.emplace_back(node.name, uint32_t(node.checked) | (node.enabled ? 4u : 0u) |
                                         (node.expanded ? 8u : 0u));
      if (node.focused) {
        focused = node.name;
        focusedId = id;
      }
      const auto before = std::find_if(announcedStates_.begin(), announcedStates_.end(),
                                       [&](const auto& s) { return s.first == node.name; });
      if (before != announcedStates_.end() && before->second != states.back().second) {
        ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd_, OBJID_CLIENT, id);
        if (automation_)
          automation_->AnnounceToggle(node.name, platform::ui::CheckState(before->second & 3u),
                                      node.checked);
      }
    }
    if (focused != announcedFocus_ && focusedId != 0 && ::GetFocus() == hwnd_) {
      ::NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd_, OBJID_CLIENT, focusedId);
      if (automation_)
        automation_->AnnounceFocus(focused);
    }
    announcedFocus_ = std::move(focused);
    announcedStates_ = std::move(states);
  }

  void Paint() {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(hwnd_, &paint);
    if (!dc)
      return;
    Rect dirty{paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom};
    Size size = ClientSize();
    if (!dirty.IsEmpty() && ReserveBuffer(size)) {
      try {
        win32::BitmapCanvas canvas(bufferBits_, size.width, size.height, ppi_, &dirty);
        events_.OnPaint(canvas, dirty);
      } catch (...) {
        ::EndPaint(hwnd_, &paint);
        throw;
      }
      ::BitBlt(dc, dirty.left, dirty.top, dirty.Width(), dirty.Height(), bufferDC_, dirty.left,
               dirty.top, SRCCOPY);
    }
    ::EndPaint(hwnd_, &paint);
  }

  // A back buffer of the client's size; what it held is kept while the size stays.
  bool ReserveBuffer(Size size) {
    if (buffer_ && size == bufferSize_)
      return true;
    ReleaseBuffer();
    if (size.width <= 0 || size.height <= 0)
      return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.width;
    info.bmiHeader.biHeight = -size.height; // top-down, as an Image
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bufferDC_ = ::CreateCompatibleDC(nullptr);
    buffer_ =
        bufferDC_ ? ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!buffer_) {
      ReleaseBuffer();
      return false;
    }
    ::SelectObject(bufferDC_, buffer_);
    bufferBits_ = static_cast<uint32_t*>(bits);
    bufferSize_ = size;
    // Opaque white until the form paints: the window never shows what memory held.
    std::fill(bufferBits_, bufferBits_ + size_t(size.width) * size.height, 0xFFFFFFFFu);
    return true;
  }

  void ReleaseBuffer() {
    if (bufferDC_)
      ::DeleteDC(bufferDC_); // first, so that the bitmap is no longer selected
    if (buffer_)
      ::DeleteObject(buffer_);
    bufferDC_ = nullptr;
    buffer_ = nullptr;
    bufferBits_ = nullptr;
    bufferSize_ = {};
  }

  int WindowPpi() const {
    if (auto get = System().getDpiForWindow) {
      if (UINT dpi = get(hwnd_))
        return int(dpi);
    }
    return ScreenPpi();
  }

  Size OuterSize(Size client) const {
    RECT frame{0, 0, client.width, client.height};
    DWORD style = DWORD(::GetWindowLongPtrW(hwnd_, GWL_STYLE));
    DWORD exStyle = DWORD(::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    if (auto adjust = System().adjustWindowRectExForDpi)
      adjust(&frame, style, FALSE, exStyle, UINT(ppi_));
    else
      ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return {int(frame.right - frame.left), int(frame.bottom - frame.top)};
  }

  HCURSOR CursorHandle() const {
    const wchar_t* name = IDC_ARROW;
    switch (cursor_) {
    case Cursor::Arrow:
      break;
    case Cursor::Hand:
      name = IDC_HAND;
      break;
    case Cursor::IBeam:
      name = IDC_IBEAM;
      break;
    case Cursor::Wait:
      name = IDC_WAIT;
      break;
    }
    return ::LoadCursorW(nullptr, name);
  }

  HWND hwnd_ = nullptr;
  WindowEvents& events_;
  std::unique_ptr<win32::AccessibleClient> accessible_;
  std::unique_ptr<win32::AutomationClient> automation_;
  std::deque<std::u16string> pendingActions_;
  std::u16string announcedFocus_;
  std::vector<std::pair<std::u16string, uint32_t>> announcedStates_;
  int ppi_ = DefaultPpi;
  bool closeEnabled_;
  bool popup_;
  bool inDestructor_ = false;
  bool trackingLeave_ = false;
  Cursor cursor_ = Cursor::Arrow;
  HWND focusedChild_ = nullptr;
  HDC bufferDC_ = nullptr;
  HBITMAP buffer_ = nullptr;
  uint32_t* bufferBits_ = nullptr;
  Size bufferSize_;
};

} // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options, WindowEvents& events) {
  auto window = std::make_unique<Win32Window>(options, events);
  if (!window->Create(options))
    return nullptr;
  return window;
}

int GetSystemPpi() {
  if (auto get = System().getDpiForSystem) {
    if (UINT dpi = get())
      return int(dpi);
  }
  return ScreenPpi();
}

bool AppsUseDarkTheme() {
  DWORD light = 1;
  DWORD size = sizeof(light);
  LSTATUS status = ::RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  return status == ERROR_SUCCESS && light == 0;
}

} // namespace platform::ui
