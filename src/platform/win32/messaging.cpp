// Win32 backend of windows and messages: real windows of one shared window procedure that
// calls each window's std::function.
//   [x] CreateWindow, DestroyWindow, IsWindow, DefWindowProc   a class per class name;
//                                                             MessageOnly under HWND_MESSAGE
//   [x] FindWindow, GetWindowThreadProcessId, RegisterWindowMessage, PostMessage,
//       PostQuitMessage, PostWakeUp, GetMessage, PeekMessage, DispatchMessage (with
//       TranslateMessage)
//   [x] SendMessage        within the process through a private message that carries the call
//                          and its exception back; across processes the system's own send
//                          (which copies WM_COPYDATA's data), and a procedure that raised
//                          sets an event named after its window, which fails the sender's call
//                          with ErrorInvalidFunction
//   [x] Event, WaitForObjects, MsgWaitForObjects               CreateEventW,
//                          WaitForMultipleObjects, MsgWaitForMultipleObjectsEx + QS_SENDMESSAGE
//   [x] IsMainThread, Synchronize                              a message-only window of the
//                          main thread, sent to, so that the call is delivered wherever that
//                          thread takes sent messages
//
// C++ exceptions never cross a Windows frame: the shared procedure catches them and the
// function that entered Windows on this side raises them again.
#include "platform/messaging.h"

#include "platform/errors.h"
#include "platform/text.h"
#include "platform/win32/win_support.h"

#include <cstddef>
#include <cstdio>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace platform {
namespace {

static_assert(sizeof(CopyDataStruct) == sizeof(COPYDATASTRUCT) &&
              offsetof(CopyDataStruct, cbData) == offsetof(COPYDATASTRUCT, cbData) &&
              offsetof(CopyDataStruct, lpData) == offsetof(COPYDATASTRUCT, lpData));

struct WindowData {
  WindowProc proc;
};

// What CreateWindow hands the new window: once WM_NCCREATE has attached the data, the window
// owns it and frees it at WM_NCDESTROY, even when its creation fails later on.
struct CreationSlot {
  WindowData* data;
  bool attached = false;
};

// A message sent within the process, carried by CallMessage so that the procedure's result
// and exception come back to the sender.
struct SentCall {
  uint32_t message;
  WParam wParam;
  LParam lParam;
  LResult result = 0;
  bool delivered = false;
  std::exception_ptr exception;
};

// A function handed to the main thread by Synchronize.
struct SyncCall {
  const std::function<void()>* fn;
  std::exception_ptr exception;
};

UINT PrivateMessage(const wchar_t* name) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  return ::RegisterWindowMessageW(name);
}
UINT CallMessage() {
  static const UINT id = PrivateMessage(L"KOVA.Platform.Call");
  return id;
}
UINT SyncMessage() {
  static const UINT id = PrivateMessage(L"KOVA.Platform.Synchronize");
  return id;
}

// An exception of a procedure that the system called on this thread (a dispatched or
// same-thread message), raised again once the system has returned.
thread_local std::exception_ptr pendingException;

void RaisePending() {
  win32::RaiseKeptException();
}

// Windows tells a sender in another process nothing but the procedure's result, so a
// procedure that raised for such a send says so through a manual-reset event named after its
// window; the sender resets it before the send and reads it after. A mutex of the same name
// keeps two senders from reading each other's outcome (it is the calling thread's own, so a
// send nested in a send to the same window goes through). A sender that is not ours made no
// event and learns nothing, as with any program on Windows.
std::wstring ForeignSendName(HWND window, const wchar_t* what) {
  return std::wstring(L"Local\\KOVA.Platform.ForeignSend.") + what + L"." +
         std::to_wstring(reinterpret_cast<uintptr_t>(window));
}

void MarkForeignSendFailed(HWND window) {
  HANDLE failed =
      ::OpenEventW(EVENT_MODIFY_STATE, FALSE, ForeignSendName(window, L"Failed").c_str());
  if (failed) {
    ::SetEvent(failed);
    ::CloseHandle(failed);
  }
}

// Waits for an object while this thread keeps taking the messages sent to it, so that two
// processes sending to each other do not deadlock on the mutex.
DWORD WaitDeliveringSent(HANDLE object) {
  for (;;) {
    DWORD result =
        ::MsgWaitForMultipleObjectsEx(1, &object, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    if (result != WAIT_OBJECT_0 + 1)
      return result;
    MSG ignored;
    ::PeekMessageW(&ignored, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

LResult SendToOtherProcess(HWND hwnd, uint32_t message, WParam wParam, LParam lParam) {
  HANDLE lock = ::CreateMutexW(nullptr, FALSE, ForeignSendName(hwnd, L"Lock").c_str());
  HANDLE failed =
      lock ? ::CreateEventW(nullptr, TRUE, FALSE, ForeignSendName(hwnd, L"Failed").c_str())
           : nullptr;
  if (!failed) {
    uint32_t error = ::GetLastError();
    if (lock)
      ::CloseHandle(lock);
    ::SetLastError(error);
    return 0;
  }
  DWORD locked = WaitDeliveringSent(lock);
  // An abandoned mutex (its holder ended mid-send) is ours all the same.
  bool owned = locked == WAIT_OBJECT_0 || locked == WAIT_ABANDONED_0;
  ::ResetEvent(failed);
  ::SetLastError(ErrorSuccess);
  LResult result = ::SendMessageW(hwnd, message, wParam, lParam);
  uint32_t error = ::GetLastError();
  bool raised = ::WaitForSingleObject(failed, 0) == WAIT_OBJECT_0;
  ::ResetEvent(failed);
  if (owned)
    ::ReleaseMutex(lock);
  ::CloseHandle(failed);
  ::CloseHandle(lock);
  RaisePending();
  if (raised) {
    ::SetLastError(ErrorInvalidFunction);
    return 0;
  }
  ::SetLastError(error);
  return result;
}

void ReportForeignException(std::exception_ptr exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "exception in a window procedure (message from another process): %s\n",
                 e.what());
  } catch (...) {
    std::fprintf(stderr, "exception in a window procedure (message from another process)\n");
  }
}

// The messages a procedure written against this interface expects: the ones it names, the
// application's own and the registered ones. The system's other messages (creation, sizing,
// activation, painting) take Windows' default handling, as they never come on the host;
// a procedure that answered 0 to WM_NCCREATE would stop its own window being created.
bool IsInterfaceMessage(UINT message) {
  return message == WM_NULL || message == WM_DESTROY || message == WM_CLOSE ||
         message == WM_COPYDATA || message >= WM_USER;
}

LRESULT CALLBACK SharedWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* slot =
        static_cast<CreationSlot*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (slot) {
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(slot->data));
      slot->attached = true;
    }
  }
  auto* data = reinterpret_cast<WindowData*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCDESTROY && data) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    delete data;
    data = nullptr;
  }
  if (!data || !IsInterfaceMessage(message))
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  auto window = reinterpret_cast<WindowHandle>(hwnd);
  if (message == CallMessage()) {
    // Only SendMessage below sends it, within this process: lParam is its call record.
    auto* call = reinterpret_cast<SentCall*>(lParam);
    call->delivered = true;
    try {
      call->result = data->proc ? data->proc(window, call->message, call->wParam, call->lParam)
                                : DefWindowProc(window, call->message, call->wParam, call->lParam);
    } catch (...) {
      call->exception = std::current_exception();
    }
    return 0;
  }
  // A window made without a procedure takes the default handling of everything.
  if (!data->proc)
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  LRESULT result = 0;
  try {
    result = data->proc(window, message, wParam, lParam);
  } catch (...) {
    win32::KeepProcedureException(hwnd, std::current_exception());
  }
  return result;
}

HWND CreateNativeWindow(const std::wstring& className, WindowKind kind, CreationSlot* slot) {
  HWND parent = kind == WindowKind::MessageOnly ? HWND_MESSAGE : nullptr;
  return ::CreateWindowExW(0, className.c_str(), nullptr,
                           kind == WindowKind::TopLevel ? WS_POPUP : 0, 0, 0, 0, 0, parent, nullptr,
                           ::GetModuleHandleW(nullptr), slot);
}

// The process's first thread: static initialisation runs there, before main.
const DWORD mainThreadId = ::GetCurrentThreadId();

LResult SyncWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  if (message == SyncMessage()) {
    auto* call = reinterpret_cast<SyncCall*>(lParam);
    try {
      (*call->fn)();
    } catch (...) {
      call->exception = std::current_exception();
    }
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// The main thread's window for synchronised calls, made during static initialisation (on the
// main thread, which then owns it); it also gives that thread the message queue that a call
// needs to be delivered.
const WindowHandle syncWindow =
    CreateWindow(u"KOVA.Platform.SyncWindow", WindowKind::MessageOnly, SyncWindowProc);

MSG ToNative(const Message& message) {
  MSG native{};
  native.hwnd = reinterpret_cast<HWND>(message.hwnd);
  native.message = message.message;
  native.wParam = message.wParam;
  native.lParam = message.lParam;
  return native;
}

Message FromNative(const MSG& native) {
  return {reinterpret_cast<WindowHandle>(native.hwnd), native.message, native.wParam,
          native.lParam};
}

bool CollectHandles(std::span<Waitable* const> objects, std::vector<HANDLE>& handles) {
  if (objects.size() >= MAXIMUM_WAIT_OBJECTS) {
    ::SetLastError(ErrorInvalidParameter);
    return false;
  }
  handles.clear();
  for (Waitable* object : objects)
    handles.push_back(win32::ToHandle(object->NativeHandle()));
  return true;
}

} // namespace

namespace win32 {

void KeepProcedureException(HWND window, std::exception_ptr exception) {
  if ((::InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_REPLIED)) == ISMEX_SEND) {
    ReportForeignException(exception);
    MarkForeignSendFailed(window);
  } else if (!pendingException)
    pendingException = exception;
}

void RaiseKeptException() {
  if (pendingException) {
    std::exception_ptr exception = std::move(pendingException);
    pendingException = nullptr;
    std::rethrow_exception(exception);
  }
}

} // namespace win32

WindowHandle CreateWindow(std::u16string_view className, WindowKind kind, WindowProc proc) {
  std::wstring name = win32::Wide(className);
  if (!win32::RegisterClassOnce(name, SharedWindowProc))
    return 0;
  CreationSlot slot{new WindowData{std::move(proc)}};
  HWND window = CreateNativeWindow(name, kind, &slot);
  if (!window) {
    uint32_t error = ::GetLastError();
    if (!slot.attached)
      delete slot.data;
    ::SetLastError(error);
    return 0;
  }
  return reinterpret_cast<WindowHandle>(window);
}

bool DestroyWindow(WindowHandle window) {
  bool destroyed = ::DestroyWindow(reinterpret_cast<HWND>(window));
  RaisePending();
  return destroyed;
}

bool IsWindow(WindowHandle window) {
  return ::IsWindow(reinterpret_cast<HWND>(window));
}

LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  return ::DefWindowProcW(reinterpret_cast<HWND>(window), message, wParam, lParam);
}

WindowHandle FindWindow(std::u16string_view className) {
  // Windows never finds a message-only window this way; Wine does, so the search skips any
  // window whose parent is not the desktop.
  const std::wstring name = win32::Wide(className);
  const HWND desktop = ::GetDesktopWindow();
  HWND window = nullptr;
  while ((window = ::FindWindowExW(nullptr, window, name.c_str(), nullptr)))
    if (::GetAncestor(window, GA_PARENT) == desktop)
      return reinterpret_cast<WindowHandle>(window);
  return 0;
}

uint32_t GetWindowThreadProcessId(WindowHandle window, uint32_t* processId) {
  DWORD process = 0;
  DWORD thread = ::GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &process);
  if (processId)
    *processId = process;
  return thread;
}

LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  HWND hwnd = reinterpret_cast<HWND>(window);
  DWORD process = 0;
  if (!::GetWindowThreadProcessId(hwnd, &process)) {
    ::SetLastError(ErrorInvalidWindowHandle);
    return 0;
  }
  if (process != ::GetCurrentProcessId())
    return SendToOtherProcess(hwnd, message, wParam, lParam);
  SentCall call{message, wParam, lParam};
  ::SendMessageW(hwnd, CallMessage(), 0, reinterpret_cast<LPARAM>(&call));
  if (!call.delivered) {
    // The window went away before its thread took the message.
    ::SetLastError(ErrorInvalidWindowHandle);
    return 0;
  }
  if (call.exception)
    std::rethrow_exception(call.exception);
  return call.result;
}

bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  return ::PostMessageW(reinterpret_cast<HWND>(window), message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  ::PostQuitMessage(exitCode);
}

void PostWakeUp() {
  ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);
}

bool GetMessage(Message& message) {
  MSG native{};
  BOOL result = ::GetMessageW(&native, nullptr, 0, 0);
  RaisePending();
  if (result == -1)
    throw std::runtime_error("GetMessage failed");
  message = FromNative(native);
  return result != 0;
}

bool PeekMessage(Message& message) {
  MSG native{};
  BOOL found = ::PeekMessageW(&native, nullptr, 0, 0, PM_REMOVE);
  RaisePending();
  if (found)
    message = FromNative(native);
  return found;
}

LResult DispatchMessage(const Message& message) {
  MSG native = ToNative(message);
  ::TranslateMessage(&native);
  LResult result = ::DispatchMessageW(&native);
  RaisePending();
  return result;
}

uint32_t RegisterWindowMessage(std::u16string_view name) {
  return ::RegisterWindowMessageW(win32::Wide(name).c_str());
}

Event::Event(bool manualReset, bool initialState)
    : handle_(win32::FromHandle(::CreateEventW(nullptr, manualReset, initialState, nullptr))),
      manualReset_(manualReset) {
  if (!handle_)
    throw std::bad_alloc(); // only when the system has no memory for one more handle
}

Event::~Event() {
  ::CloseHandle(win32::ToHandle(handle_));
}

void Event::Set() {
  ::SetEvent(win32::ToHandle(handle_));
}

void Event::Reset() {
  ::ResetEvent(win32::ToHandle(handle_));
}

bool Event::Acquire() {
  // The wait itself took an auto-reset event's signal.
  return true;
}

uint32_t WaitForObjects(std::span<Waitable* const> objects, uint32_t timeoutMs) {
  std::vector<HANDLE> handles;
  if (!CollectHandles(objects, handles))
    return WaitFailed;
  DWORD result = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                          timeoutMs);
  if (result < WAIT_OBJECT_0 + handles.size()) {
    objects[result - WAIT_OBJECT_0]->Acquire();
    return result;
  }
  return result == WAIT_TIMEOUT ? uint32_t{WaitTimeout} : uint32_t{WaitFailed};
}

uint32_t MsgWaitForObjects(std::span<Waitable* const> objects, uint32_t timeoutMs) {
  std::vector<HANDLE> handles;
  if (!CollectHandles(objects, handles))
    return WaitFailed;
  const ULONGLONG start = ::GetTickCount64();
  for (;;) {
    DWORD remaining = timeoutMs;
    if (timeoutMs != Infinite) {
      ULONGLONG elapsed = ::GetTickCount64() - start;
      remaining = elapsed >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - elapsed);
    }
    // MWMO_INPUTAVAILABLE: a sent message already queued wakes the wait too.
    DWORD result = ::MsgWaitForMultipleObjectsEx(static_cast<DWORD>(handles.size()), handles.data(),
                                                 remaining, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    if (result < WAIT_OBJECT_0 + handles.size()) {
      objects[result - WAIT_OBJECT_0]->Acquire();
      return result;
    }
    if (result == WAIT_OBJECT_0 + handles.size()) {
      // Peeking delivers the sent messages and takes nothing posted.
      MSG ignored;
      ::PeekMessageW(&ignored, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      RaisePending();
      continue;
    }
    return result == WAIT_TIMEOUT ? WaitTimeout : WaitFailed;
  }
}

bool IsMainThread() {
  return ::GetCurrentThreadId() == mainThreadId;
}

void Synchronize(const std::function<void()>& fn) {
  if (IsMainThread()) {
    fn();
    return;
  }
  SyncCall call{&fn, nullptr};
  if (!::SendMessageW(reinterpret_cast<HWND>(syncWindow), SyncMessage(), 0,
                      reinterpret_cast<LPARAM>(&call)))
    throw std::runtime_error("Synchronize: the main thread has ended");
  if (call.exception)
    std::rethrow_exception(call.exception);
}

} // namespace platform
