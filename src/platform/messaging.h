// Windows and messages: window handles with window procedures, sent and posted messages within
// a thread, between threads and between processes, registered messages, the top-level window
// search by class, the main thread's message loop, waits that keep delivering sent messages,
// and synchronised calls that run a function on the main thread.
//
// Threading guarantees:
// - A window belongs to the thread that created it. Its procedure only ever runs on that
//   thread: a message sent from another thread (or another process) waits in the owner's queue
//   until the owner calls GetMessage, PeekMessage, MsgWaitForObjects or is itself waiting in a
//   SendMessage or Synchronize; the sender blocks until the procedure has returned.
// - Every function may be called from any thread. DestroyWindow succeeds only on the owner
//   thread (ErrorAccessDenied elsewhere), as on Windows.
// - While a thread waits for the reply to its own send or synchronised call, it delivers the
//   messages sent to its own windows, so two threads (or processes) sending to each other do
//   not deadlock.
// - Synchronize runs its function on the main thread (the process's first thread), delivered
//   by that thread's GetMessage, PeekMessage and MsgWaitForObjects (and while it waits for a
//   send of its own); the caller blocks until it has run, and an exception it raised is
//   raised again in the caller. A function that must not run in the middle of a send should
//   not be handed over while the main thread sends.
// - An exception a window procedure raises for a message sent from another thread of the
//   process is raised again in the sender; for one from another process, the receiver writes
//   it to its standard error and the sender's call fails with ErrorInvalidFunction.
// - Windows of a thread that ends are destroyed with it; sends to them fail.
//
// Failures set the last-error code (platform/errors.h): ErrorInvalidWindowHandle for a handle
// that names no live window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

using WindowHandle = uintptr_t; // 0 names no window
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

enum : uint32_t {
  WmNull = 0x0000,
  WmDestroy = 0x0002,
  WmClose = 0x0010,
  WmQuit = 0x0012,
  WmCopyData = 0x004A,
  WmUser = 0x0400,
  WmApp = 0x8000,
  // RegisterWindowMessage hands out ids in 0xC000..0xFFFF.
  WmRegisteredFirst = 0xC000,
  WmRegisteredLast = 0xFFFF,
};

// The record WM_COPYDATA's lParam points to. A receiver in another thread or process gets a
// copy of the cbData bytes; the copy lives until its window procedure returns.
struct CopyDataStruct {
  uintptr_t dwData = 0;
  uint32_t cbData = 0;
  const void* lpData = nullptr;
};

struct Message {
  WindowHandle hwnd = 0;
  uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
};

using WindowProc = std::function<LResult(WindowHandle, uint32_t, WParam, LParam)>;

enum class WindowKind {
  MessageOnly, // never found by FindWindow; still reachable by its handle from other processes
  TopLevel,    // found by FindWindow through its class name, from any process of the machine
};

// Creates a window owned by the calling thread. FindWindow matches its class name ignoring
// case. Returns 0 on failure.
WindowHandle CreateWindow(std::u16string_view className, WindowKind kind, WindowProc proc);
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
// What a window procedure passes on for messages it does not handle: WM_CLOSE destroys the
// window, everything else gives 0.
LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// The top-level window of that class (letter case ignored, as Windows compares class
// names), in any process of the machine, or 0. Windows whose process has ended are never found;
// their entries are removed.
WindowHandle FindWindow(std::u16string_view className);
// The owner's thread id (0 for no window); the process id goes to *processId when given.
uint32_t GetWindowThreadProcessId(WindowHandle window, uint32_t* processId);

// Synchronous: returns the window procedure's result, 0 with the last error set on failure.
LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Asynchronous: queued for the owner thread's GetMessage. WM_COPYDATA is refused
// (ErrorMessageSyncOnly), as its data could not outlive the call.
bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
// Posts WM_QUIT to the calling thread's own queue.
void PostQuitMessage(int exitCode);
// Posts WM_NULL for no window to the calling thread's own queue: a loop waiting in GetMessage
// for a state that a sent message or synchronised call changed (a form closed by a worker's
// notification) gets a message and looks at that state again; dispatching it does nothing.
void PostWakeUp();

// Waits for a posted message of the calling thread, delivering sent messages and (on the main
// thread) synchronised calls meanwhile. False when the message is WM_QUIT (its wParam holds
// the exit code).
bool GetMessage(Message& message);
// Delivers pending sent messages and synchronised calls; takes a posted message when one is
// queued (true) without waiting.
bool PeekMessage(Message& message);
// Calls the window procedure of the message's window (which must belong to this thread). On
// Windows a key down is first translated into the characters it types (WM_CHAR, queued behind
// it), as every message loop must, or neither the native edit nor a form sees what is typed;
// the host's windows make their characters themselves.
LResult DispatchMessage(const Message& message);

// Same name (ignoring case) -> same id in every process of the machine; 0 on failure.
uint32_t RegisterWindowMessage(std::u16string_view name);

// Something a thread can wait for: an event, a thread, a process.
class Waitable {
public:
  virtual ~Waitable() = default;
  // The backend's handle: on the host a descriptor that polls readable while signalled, on
  // Windows a handle WaitForMultipleObjects takes.
  virtual intptr_t NativeHandle() const = 0;
  // Called after a wait saw the handle signalled; an auto-reset event consumes its signal
  // here and says false when another waiter took it first.
  virtual bool Acquire() { return true; }
};

// A manual- or auto-reset event, as CreateEvent makes one.
class Event : public Waitable {
public:
  explicit Event(bool manualReset, bool initialState = false);
  ~Event() override;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  void Set();
  void Reset();
  intptr_t NativeHandle() const override { return handle_; }
  bool Acquire() override;

private:
  intptr_t handle_; // the host's eventfd, Windows' event handle
  bool manualReset_;
};

inline constexpr uint32_t Infinite = 0xFFFFFFFFu;
enum : uint32_t { WaitObject0 = 0, WaitTimeout = 0x102, WaitFailed = 0xFFFFFFFFu };

// Waits until one of the objects is signalled (its index) or the time is up (WaitTimeout),
// without delivering anything.
uint32_t WaitForObjects(std::span<Waitable* const> objects, uint32_t timeoutMs);
inline uint32_t WaitForSingleObject(Waitable& object, uint32_t timeoutMs) {
  Waitable* objects[] = {&object};
  return WaitForObjects(objects, timeoutMs);
}
// The same, but delivers the messages sent to the calling thread's windows, and on the main
// thread the pending synchronised calls, for as long as it waits.
uint32_t MsgWaitForObjects(std::span<Waitable* const> objects, uint32_t timeoutMs);

// Whether the calling thread is the process's main thread.
bool IsMainThread();
// Runs fn on the main thread and waits for it (fn runs at once when called there). An
// exception fn raises is raised again here.
void Synchronize(const std::function<void()>& fn);

// A thread that can be waited for with the functions above (signalled when its function has
// returned). Joined by the destructor. The function must catch its own exceptions: one that
// escapes ends the process, as an unhandled exception in a thread does on Windows.
class Thread : public Waitable {
public:
  explicit Thread(std::function<void()> fn);
  ~Thread() override;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  intptr_t NativeHandle() const override { return done_.NativeHandle(); }
  void Join();

private:
  Event done_{true};
  std::thread thread_;
};

} // namespace platform
