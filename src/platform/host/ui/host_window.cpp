// Host backend of the UI platform services: headless top-level windows of the emulated machine.
//
// Implemented features:
//  [x] Top-level windows in the machine's window table under their class (FindWindow, `setup-host
//      window` and `setup-host ui` see them); caption, visibility and activation in a state file
//      other processes read (`ui list`).
//  [x] A back buffer (cairo image surface) painted on demand: Invalidate posts one paint,
//      Update paints what is dirty; the native controls paint over the form's paint.
//  [x] Timers delivered through the thread's message loop (a timer thread posts them; one
//      pending timer message per id, as Windows coalesces WM_TIMER).
//  [x] The machine's PPI (host.ini `Dpi=`) and theme (`AppsUseLightTheme`); a change by
//      `setup-host init` reaches every window (OnDpiChanged after the resize, OnThemeChanged).
//  [x] Close requests (close box, Alt+F4, Close) with the close box enabled or disabled.
//  [x] Input from `setup-host ui` through the same dispatch as a user's: mouse to the native
//      control under it or to the form, keys to the focused native control or the form.
//  [x] The native edit (text, caret, selection, typing, Backspace/Delete, Home/End/arrows,
//      Ctrl+A, read-only, change events) and the rich viewer (documents, plain text, zoom,
//      scrolling by keys and wheel, link clicks).
//  [x] `setup-host ui` requests: dump, screenshot, close, and click, type, key and choose
//      through the shared input driver (input_driver.h).
// Missing features:
//  [ ] Cursor shapes, mouse capture, the dark title bar and centring are kept or ignored: there
//      is no screen to show them on.
//  [ ] Owned windows are not kept above their owner, nor topmost windows above the others
//      (there is no z-order to keep headless).
//  [ ] Right-to-left text in the edit (caret positions assume left-to-right).
#include "platform/errors.h"
#include "platform/host/host_config.h"
#include "platform/host/ui/native_controls.h"
#include "platform/host/ui_protocol.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui/input_driver.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace platform::ui {
namespace {

namespace machine = platform::host;
using host::NativePart;

enum : uint32_t {
  WmHostPaint = WmApp + 0x101,
  WmHostTimer,
  WmHostStep,
  WmHostReply,
};

// Timers of one window: a thread that posts WmHostTimer when one is due.
class TimerThread {
public:
  explicit TimerThread(WindowHandle window) : window_(window) {}
  ~TimerThread() { Stop(); }
  TimerThread(const TimerThread&) = delete;
  TimerThread& operator=(const TimerThread&) = delete;

  void Set(uint32_t id, uint32_t intervalMs) {
    std::lock_guard lock(mutex_);
    auto interval = std::chrono::milliseconds(std::max<uint32_t>(intervalMs, 10));
    timers_[id] = {interval, Clock::now() + interval, false};
    if (!thread_.joinable())
      thread_ = std::thread([this] { Run(); });
    wake_.notify_all();
  }
  void Kill(uint32_t id) {
    std::lock_guard lock(mutex_);
    timers_.erase(id);
  }
  // The window took the timer message: the next may be posted. False when the timer was
  // killed meanwhile.
  bool Delivered(uint32_t id) {
    std::lock_guard lock(mutex_);
    auto it = timers_.find(id);
    if (it == timers_.end())
      return false;
    it->second.posted = false;
    return true;
  }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      wake_.notify_all();
    }
    if (thread_.joinable())
      thread_.join();
  }

private:
  using Clock = std::chrono::steady_clock;
  struct Timer {
    Clock::duration interval;
    Clock::time_point due;
    bool posted;
  };

  void Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      auto next = Clock::time_point::max();
      auto now = Clock::now();
      for (auto& [id, timer] : timers_) {
        if (timer.due <= now) {
          if (!timer.posted && PostMessage(window_, WmHostTimer, id, 0))
            timer.posted = true;
          timer.due = now + timer.interval;
        }
        next = std::min(next, timer.due);
      }
      if (next == Clock::time_point::max())
        wake_.wait(lock);
      else
        wake_.wait_until(lock, next);
    }
  }

  WindowHandle window_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<uint32_t, Timer> timers_;
  bool stop_ = false;
  std::thread thread_;
};

class HostWindow : public Window, public host::NativeHost {
public:
  HostWindow(const WindowOptions& options, WindowEvents& events)
      : events_(events), className_(options.className), caption_(options.caption),
        closeEnabled_(options.closeBox), popup_(options.popup) {
    ppi_ = GetSystemPpi();
    dark_ = AppsUseDarkTheme();
    client_ = {ScaleByPpi(options.clientSize.width, ppi_),
               ScaleByPpi(options.clientSize.height, ppi_)};
    back_ = Image(client_.width, client_.height);
    // The machine has no screen; positions are kept on a notional 1920 x 1080 desktop so that
    // popups can be placed below the controls that open them.
    origin_ = options.popup ? options.screenPosition
                            : Point{std::max(0, (1920 - client_.width) / 2),
                                    std::max(0, (1080 - client_.height) / 2)};
  }

  ~HostWindow() override {
    Destroy();
    for (NativePart* part : natives_)
      part->Detach();
  }

  bool Init() {
    settingsMessage_ = RegisterWindowMessage(machine::UiSettingsMessageName);
    if (settingsMessage_ == 0)
      return false;
    handle_ = CreateWindow(className_, WindowKind::TopLevel,
                           [this](WindowHandle, uint32_t message, WParam wParam, LParam lParam) {
                             return Proc(message, wParam, lParam);
                           });
    if (!handle_)
      return false;
    timers_ = std::make_unique<TimerThread>(handle_);
    if (!WriteState()) {
      uint32_t error = GetLastError();
      Destroy();
      SetLastError(error ? error : ErrorAccessDenied);
      return false;
    }
    return true;
  }

  WindowHandle Handle() const override { return handle_; }
  int Ppi() const override { return ppi_; }
  Size ClientSize() const override { return client_; }
  Point ClientToScreen(Point client) const override {
    return {client.x + origin_.x, client.y + origin_.y};
  }
  void SetClientSize(Size size) override {
    client_ = {std::max(0, size.width), std::max(0, size.height)};
    back_ = Image(client_.width, client_.height);
    Invalidate();
  }
  void SetCaption(std::u16string_view caption) override {
    caption_ = std::u16string(caption);
    WriteState();
  }
  std::u16string Caption() const override { return caption_; }
  void Show(bool visible) override {
    if (visible_ == visible || !handle_)
      return;
    visible_ = visible;
    if (visible) {
      if (!popup_)
        activation_ = machine::ActivationStamp();
      Invalidate();
    }
    WriteState();
    // A popup leaves the keyboard with its owner.
    if (!popup_)
      events_.OnActivate(visible);
  }
  bool IsVisible() const override { return visible_; }
  void SetEnabled(bool enabled) override {
    enabled_ = enabled;
    WriteState();
  }
  void Activate() override {
    if (!handle_)
      return;
    activation_ = machine::ActivationStamp();
    WriteState();
    events_.OnActivate(true);
  }

  void Invalidate(const Rect* rect = nullptr) override {
    Rect all{0, 0, client_.width, client_.height};
    dirty_ = dirty_.Union(rect ? rect->Intersect(all) : all);
    if (!paintPosted_ && handle_ && !dirty_.IsEmpty())
      paintPosted_ = PostMessage(handle_, WmHostPaint, 0, 0);
  }

  void Update() override {
    Rect dirty = dirty_.Intersect({0, 0, client_.width, client_.height});
    dirty_ = {};
    if (dirty.IsEmpty() || !handle_)
      return;
    auto canvas = CreateImageCanvas(back_, ppi_);
    canvas->IntersectClip(dirty);
    {
      CanvasStateSaver saver(*canvas);
      events_.OnPaint(*canvas, dirty);
    }
    for (NativePart* part : natives_) {
      if (!part->Visible() || part->Bounds().Intersect(dirty).IsEmpty())
        continue;
      CanvasStateSaver saver(*canvas);
      const Rect& b = part->Bounds();
      canvas->IntersectClip(b);
      canvas->Translate(b.left, b.top);
      part->Paint(*canvas);
    }
  }

  void SetTimer(uint32_t id, uint32_t intervalMs) override {
    if (timers_)
      timers_->Set(id, intervalMs);
  }
  void KillTimer(uint32_t id) override {
    if (timers_)
      timers_->Kill(id);
  }

  void FocusClient() override { SetNativeFocus(nullptr); }
  void SetCursor(Cursor cursor) override { cursor_ = cursor; }
  void SetMouseCapture(bool capture) override { capture_ = capture; }
  void SetCloseEnabled(bool enabled) override { closeEnabled_ = enabled; }
  void SetDarkTitleBar(bool dark) override { darkTitleBar_ = dark; }

  void Close() override {
    if (handle_)
      SendMessage(handle_, WmClose, 0, 0);
  }
  void Destroy() override {
    if (handle_)
      DestroyWindow(handle_);
  }

  std::unique_ptr<NativeEdit> CreateEdit() override { return host::CreateHostEdit(*this); }
  std::unique_ptr<NativeRichViewer> CreateRichViewer() override {
    return host::CreateHostRichViewer(*this);
  }

  // NativeHost: for the native controls.
  void AddNative(NativePart* part) override { natives_.push_back(part); }
  void RemoveNative(NativePart* part) override {
    natives_.erase(std::remove(natives_.begin(), natives_.end(), part), natives_.end());
    if (focusedNative_ == part)
      focusedNative_ = nullptr;
    if (mouseNative_ == part)
      mouseNative_ = nullptr;
  }
  void SetNativeFocus(NativePart* part) override {
    if (focusedNative_ == part)
      return;
    NativePart* old = focusedNative_;
    focusedNative_ = part;
    if (old)
      old->FocusChanged(false);
    if (part)
      part->FocusChanged(true);
  }
  NativePart* FocusedNative() const override { return focusedNative_; }
  void InvalidateNative(const Rect& rect) override { Invalidate(&rect); }
  int NativePpi() const override { return ppi_; }

  // The one dispatch of input, for a user's and for `setup-host ui`'s.
  void DispatchMouse(const MouseEvent& event) {
    if (!enabled_ || !handle_)
      return;
    NativePart* target = mouseNative_;
    if (!target || event.kind == MouseEvent::Kind::Move || event.kind == MouseEvent::Kind::Wheel)
      target = NativeAt(event.position);
    if (event.kind == MouseEvent::Kind::Down)
      mouseNative_ = target;
    if (event.kind == MouseEvent::Kind::Up)
      mouseNative_ = nullptr;
    if (target && target->Enabled()) {
      MouseEvent local = event;
      local.position = {event.position.x - target->Bounds().left,
                        event.position.y - target->Bounds().top};
      target->Mouse(local);
    } else if (!target) {
      events_.OnMouse(event);
    }
  }
  void DispatchKey(const KeyEvent& event) {
    if (!enabled_ || !handle_)
      return;
    if (event.kind == KeyEvent::Kind::Down && event.virtualKey == VkF4 &&
        event.modifiers == ModAlt) {
      if (closeEnabled_)
        Close();
      return;
    }
    if (NativePart* part = FocusedNative(); part && part->Visible() && part->Enabled())
      part->Key(event);
    else
      events_.OnKey(event);
  }
  void DispatchChar(char16_t c) {
    if (!enabled_ || !handle_)
      return;
    if (NativePart* part = FocusedNative(); part && part->Visible() && part->Enabled())
      part->Char(c);
    else
      events_.OnChar(c);
  }

private:
  NativePart* NativeAt(Point p) const {
    for (auto it = natives_.rbegin(); it != natives_.rend(); ++it)
      if ((*it)->Visible() && (*it)->Bounds().Contains(p))
        return *it;
    return nullptr;
  }

  bool WriteState() {
    if (!handle_)
      return true;
    return machine::WriteUiWindowState(
        {handle_, className_, caption_, visible_, enabled_, activation_});
  }

  LResult Proc(uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
    case WmClose:
      if (events_.OnCloseRequest())
        Destroy();
      return 0;
    case WmDestroy:
      OnDestroy();
      return 0;
    case WmHostPaint:
      paintPosted_ = false;
      Update();
      return 0;
    case WmHostTimer:
      if (timers_ && timers_->Delivered(uint32_t(wParam)))
        events_.OnTimer(uint32_t(wParam));
      return 0;
    case WmHostStep:
      RunStep();
      return 0;
    case WmHostReply:
      // A modal loop took this message: the input that opened it is handled as far as it goes.
      if (!pendingReply_.empty())
        Reply(std::exchange(pendingReply_, {}), true, "");
      return 0;
    case WmCopyData: {
      auto* data = reinterpret_cast<const CopyDataStruct*>(lParam);
      if (!data || data->dwData != machine::UiRequestId)
        return 0;
      machine::UiRequest request;
      if (!machine::DecodeUiRequest(
              std::string_view(static_cast<const char*>(data->lpData), data->cbData), request))
        return 0;
      HandleRequest(request);
      return 1;
    }
    default:
      if (message == settingsMessage_) {
        SettingsChanged();
        return 0;
      }
      return DefWindowProc(handle_, message, wParam, lParam);
    }
  }

  void OnDestroy() {
    if (timers_)
      timers_->Stop();
    machine::RemoveUiWindowState(handle_);
    handle_ = 0;
    visible_ = false;
    steps_.clear();
    // A request whose input closed the window is done.
    if (!pendingReply_.empty())
      machine::WriteUiReply(std::exchange(pendingReply_, {}), true, "the window closed\n");
    // A loop that waits for the window's end is woken even when a sent call destroyed it.
    PostWakeUp();
    events_.OnDestroyed();
  }

  void SettingsChanged() {
    int ppi = GetSystemPpi();
    if (ppi != ppi_) {
      // Keep the size the window has at 96 PPI.
      Size size{MulDiv(client_.width, ppi, ppi_), MulDiv(client_.height, ppi, ppi_)};
      ppi_ = ppi;
      SetClientSize(size);
      events_.OnDpiChanged(ppi);
      Invalidate();
    }
    bool dark = AppsUseDarkTheme();
    if (dark != dark_) {
      dark_ = dark;
      events_.OnThemeChanged(dark);
      Invalidate();
    }
  }

  // ---- `setup-host ui` requests ----

  void Reply(const std::string& path, bool ok, const std::string& body) {
    if (!machine::WriteUiReply(path, ok, body))
      std::fprintf(stderr, "cannot write the reply file %s (error %u)\n", path.c_str(),
                   unsigned(GetLastError()));
  }

  void HandleRequest(const machine::UiRequest& request) {
    const std::string& command = request.words[0];
    const std::string& reply = request.replyPath;
    auto arg = [&](size_t i) -> std::string {
      return i < request.words.size() ? request.words[i] : std::string();
    };
    if (command == "dump") {
      Update();
      std::vector<std::string> fields;
      for (const auto& node : events_.DescribeControls()) {
        fields.insert(fields.end(),
                      {Utf16ToUtf8(node.name), Utf16ToUtf8(node.className),
                       node.visible ? "visible" : "hidden", node.enabled ? "enabled" : "disabled",
                       node.checked == CheckState::Checked     ? "checked"
                       : node.checked == CheckState::Unchecked ? "unchecked"
                                                               : "-",
                       node.focused ? "focused" : "-", Utf16ToUtf8(node.text)});
      }
      std::string out = machine::EncodeUiWords(fields);
      Reply(reply, true, out);
      return;
    }
    if (command == "screenshot") {
      Invalidate();
      Update();
      std::vector<uint8_t> png;
      if (!EncodePng(back_, png)) {
        Reply(reply, false, "cannot encode the screenshot\n");
        return;
      }
      std::FILE* f = std::fopen(arg(1).c_str(), "wb");
      bool written = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
      if (f && std::fclose(f) != 0)
        written = false;
      if (!written) {
        Reply(reply, false, arg(1) + ": cannot write the screenshot\n");
        return;
      }
      Reply(reply, true, "");
      return;
    }
    // Everything else is input, which a hidden or disabled window does not take.
    if (!visible_ || !enabled_) {
      Reply(reply, false,
            std::string("the window ") + Utf16ToUtf8(className_) +
                (visible_ ? " does not take input now (a dialog of it may be open)\n"
                          : " is hidden\n"));
      return;
    }
    if (command != "close" && command != "click" && command != "type" && command != "key" &&
        command != "choose") {
      Reply(reply, false, "unknown request: " + command + "\n");
      return;
    }
    if (command == "close" && !closeEnabled_) {
      Reply(reply, false, "the close box of the window is disabled\n");
      return;
    }
    // The input runs after this send has returned, so that the requester is not held while a
    // handler runs a modal loop.
    std::vector<std::u16string> words;
    for (const auto& word : request.words)
      words.push_back(Utf8ToUtf16(word));
    AddStep([this, words, reply] { RunInput(words, reply); });
  }

  // Runs one input request through the driver, as a user's mouse and keyboard. The reply is
  // written when the input is handled, or, when a handler opens a modal loop (a dialog, a
  // message box), as soon as that loop takes its messages, while the dialog is up.
  void RunInput(const std::vector<std::u16string>& words, const std::string& reply) {
    pendingReply_ = reply;
    PostMessage(handle_, WmHostReply, 0, 0);
    bool ok = true;
    std::u16string error;
    if (words[0] == u"close") {
      Close();
    } else {
      WindowSink sink(*this);
      InputDriver driver(sink);
      auto word = [&](size_t i) { return i < words.size() ? words[i] : std::u16string(); };
      ok = words[0] == u"click"  ? driver.Click(word(1))
           : words[0] == u"type" ? driver.Type(word(1), word(2))
           : words[0] == u"key"  ? driver.Key(word(1))
                                 : driver.Choose(word(1), word(2));
      error = driver.Error();
    }
    if (pendingReply_ == reply) {
      pendingReply_.clear();
      Reply(reply, ok, ok ? "" : Utf16ToUtf8(error) + "\n");
    }
  }

  // The driver's way in: the window's own dispatch of input.
  class WindowSink : public InputSink {
  public:
    explicit WindowSink(HostWindow& window) : window_(window) {}
    std::vector<AccessibleNode> Describe() override { return window_.events_.DescribeControls(); }
    void SendMouse(const MouseEvent& event) override { window_.DispatchMouse(event); }
    void SendKey(const KeyEvent& event) override { window_.DispatchKey(event); }
    void SendChar(char16_t c) override { window_.DispatchChar(c); }

  private:
    HostWindow& window_;
  };

  void AddStep(std::function<void()> step) {
    steps_.push_back(std::move(step));
    PostMessage(handle_, WmHostStep, 0, 0);
  }
  void RunStep() {
    if (steps_.empty())
      return;
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step();
  }

  WindowEvents& events_;
  std::u16string className_, caption_;
  WindowHandle handle_ = 0;
  uint32_t settingsMessage_ = 0;
  int ppi_ = DefaultPpi;
  bool dark_ = false;
  Size client_;
  Image back_;
  Rect dirty_;
  bool paintPosted_ = false;
  bool visible_ = false;
  bool enabled_ = true;
  bool closeEnabled_ = true;
  bool popup_ = false;
  Point origin_;
  bool darkTitleBar_ = false;
  bool capture_ = false;
  Cursor cursor_ = Cursor::Arrow;
  uint64_t activation_ = 0;
  std::unique_ptr<TimerThread> timers_;
  std::vector<NativePart*> natives_;
  NativePart* focusedNative_ = nullptr;
  NativePart* mouseNative_ = nullptr;
  std::deque<std::function<void()>> steps_;
  std::string pendingReply_;
};

} // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& options, WindowEvents& events) {
  auto window = std::make_unique<HostWindow>(options, events);
  if (!window->Init())
    return nullptr;
  return window;
}

int GetSystemPpi() {
  return machine::LoadHostConfig().dpi;
}

bool AppsUseDarkTheme() {
  HKey key{};
  if (RegOpenKeyEx(HKeyCurrentUser,
                   u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   KeyQueryValue, key) != ErrorSuccess)
    return false;
  uint32_t light = 1;
  uint32_t result = RegReadDword(key, u"AppsUseLightTheme", light);
  RegCloseKey(key);
  return result == ErrorSuccess && light == 0;
}

} // namespace platform::ui
