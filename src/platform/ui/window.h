// Top-level windows for self-drawn forms: one native window per form, its input translated into
// the neutral events of input.h, painting through a Canvas onto a back buffer, and the two
// native text controls as its children.
//
// Threading: a window belongs to the thread that created it (the main thread in the setup);
// its events arrive on that thread from the platform message loop (platform/messaging.h:
// GetMessage + DispatchMessage), and every member must be called on that thread.
//
// Host backend: the window is a top-level window of the emulated machine's window table under
// its class name, so FindWindow and `setup-host window` see it; `setup-host ui` reaches it across
// processes (list, dump, click, type, key, choose, close, screenshot, wait) by turning each
// request into the same input events a user's mouse and keyboard would give. Painting goes into
// a cairo image surface at the machine's PPI. The machine's PPI and theme changes reach every
// window (OnDpiChanged, OnThemeChanged).
// Windows backend: one HWND with the class name, per-monitor DPI aware (WM_DPICHANGED), the dark
// title bar through DwmSetWindowAttribute, painting into a memory DC.
#pragma once

#include "platform/messaging.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input.h"
#include "platform/ui/native_controls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

// What the form behind a window implements. Every handler runs on the window's thread.
class WindowEvents {
public:
  virtual ~WindowEvents() = default;
  // Paint the whole client area or at least dirty (device pixels); the canvas is the back
  // buffer, shown when the call returns, so nothing is erased separately.
  virtual void OnPaint(Canvas& canvas, const Rect& dirty) = 0;
  virtual void OnMouse(const MouseEvent&) {}
  virtual void OnKey(const KeyEvent&) {}
  // A typed character (after the key down that produced it), as WM_CHAR delivers it.
  virtual void OnChar(char16_t) {}
  // The window became (true) or stopped being (false) the active window.
  virtual void OnActivate(bool) {}
  // The close box, Alt+F4 or Close(): false keeps the window open.
  virtual bool OnCloseRequest() { return true; }
  // The window's PPI changed; the window has already been resized to keep its size at 96 PPI.
  virtual void OnDpiChanged(int ppi) { (void)ppi; }
  // The apps' light/dark setting changed.
  virtual void OnThemeChanged(bool dark) { (void)dark; }
  virtual void OnTimer(uint32_t id) { (void)id; }
  // The native window is gone; no member of Window may be called after this but the destructor.
  // A wake-up (PostWakeUp) is posted to the window's thread with it, so that a loop waiting in
  // GetMessage for the window's end returns, however the window was destroyed.
  virtual void OnDestroyed() {}
  // The self-drawn controls for assistive technology and test drivers, in tab order.
  virtual std::vector<AccessibleNode> DescribeControls() { return {}; }
};

struct WindowOptions {
  std::u16string className; // what FindWindow and `setup-host ui --window` look for
  std::u16string caption;
  Size clientSize{640, 480}; // at 96 PPI; the window scales it by its PPI
  bool centered = true;      // on the work area (of the owner's monitor when owned)
  bool closeBox = true;      // the system menu's close item and the caption's close button
  WindowHandle owner = 0;    // owned windows stay above their owner (dialogs)
  bool topmost = false;      // above every window that is not topmost itself
  // A popup (a drop-down list): no caption or border, not activated when shown (the keyboard
  // stays with the owner), placed at screenPosition.
  bool popup = false;
  Point screenPosition;
};

class Window {
public:
  // nullptr with the last error when the native window cannot be made. The window is hidden
  // until Show.
  static std::unique_ptr<Window> Create(const WindowOptions& options, WindowEvents& events);
  // Destroys the native window if it still exists (without asking OnCloseRequest).
  virtual ~Window() = default;

  virtual WindowHandle Handle() const = 0;
  virtual int Ppi() const = 0;
  virtual Size ClientSize() const = 0;       // device pixels
  virtual void SetClientSize(Size size) = 0; // device pixels
  // A point of the client area in screen coordinates (where a popup below a control goes).
  virtual Point ClientToScreen(Point client) const = 0;
  virtual void SetCaption(std::u16string_view caption) = 0;
  virtual std::u16string Caption() const = 0;
  virtual void Show(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  // Enables or disables input to the whole window (an owner while a modal dialog is up).
  virtual void SetEnabled(bool enabled) = 0;
  virtual void Activate() = 0;

  // Schedules a paint of rect (the whole client area when null); Update paints what is
  // scheduled now.
  virtual void Invalidate(const Rect* rect = nullptr) = 0;
  virtual void Update() = 0;

  // OnTimer(id) every intervalMs until KillTimer; setting an id again restarts it.
  virtual void SetTimer(uint32_t id, uint32_t intervalMs) = 0;
  virtual void KillTimer(uint32_t id) = 0;

  // Takes the keyboard focus back from a native control to the window itself, whose form then
  // routes keys to its own focused control (focus moving from an edit to a self-drawn button).
  virtual void FocusClient() = 0;

  virtual void SetCursor(Cursor cursor) = 0;
  // Mouse events keep coming to this window while a button is held outside it.
  virtual void SetMouseCapture(bool capture) = 0;

  // Greys the close box and the system menu's close item, and refuses Alt+F4.
  virtual void SetCloseEnabled(bool enabled) = 0;
  virtual void SetDarkTitleBar(bool dark) = 0;

  // As the close box: asks OnCloseRequest, then destroys the native window.
  virtual void Close() = 0;
  virtual void Destroy() = 0;

  virtual std::unique_ptr<NativeEdit> CreateEdit() = 0;
  virtual std::unique_ptr<NativeRichViewer> CreateRichViewer() = 0;
};

// The PPI new windows start with (the primary monitor's; the host machine's `--dpi`).
int GetSystemPpi();
// Whether apps use the dark theme (the user's AppsUseLightTheme setting is 0; the host
// machine's `--dark`).
bool AppsUseDarkTheme();

} // namespace platform::ui
