// Host backend of windows and messages.
//
// Every thread that takes part has a queue with an eventfd that wakes it; a window records its
// owner's queue. A send from another thread of this process is queued there and the sender
// waits on its own queue, delivering what is sent to it meanwhile. A send to a window of
// another process goes through that process's socket (ipc_channel.h), whose connection thread
// sends it on like any other thread. Windows are entered into the machine's window table
// (window_table.h) so that other processes find and reach them.
#include "platform/messaging.h"

#include "platform/errors.h"
#include "platform/host/ipc_channel.h"
#include "platform/host/messaging_internal.h"
#include "platform/host/window_table.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {
namespace host {

struct ThreadQueue {
  explicit ThreadQueue(uint32_t threadId)
      : tid(threadId), wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~ThreadQueue() {
    if (wakeFd >= 0)
      ::close(wakeFd);
  }
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  void Wake() {
    uint64_t one = 1;
    ssize_t n = ::write(wakeFd, &one, sizeof one);
    (void)n; // only fails when the counter is full, which leaves it readable anyway
  }
  void Drain() {
    uint64_t value;
    ssize_t n = ::read(wakeFd, &value, sizeof value);
    (void)n; // EAGAIN: nothing was pending
  }

  const uint32_t tid;
  const int wakeFd;
  std::mutex mutex;
  std::deque<SentItem*> sent;
  std::deque<SyncItem*> syncCalls;
  std::deque<Message> posted;
  bool quit = false;
  int quitCode = 0;
  bool closed = false;
};

void SentItem::CopyDataFrom(const CopyDataStruct* source) {
  if (!source)
    return;
  const auto* bytes = static_cast<const uint8_t*>(source->lpData);
  data.assign(bytes, bytes + (bytes ? source->cbData : 0));
  copyData.dwData = source->dwData;
  copyData.cbData = static_cast<uint32_t>(data.size());
  copyData.lpData = data.empty() ? nullptr : data.data();
  message.lParam = reinterpret_cast<LParam>(&copyData);
}

} // namespace host

namespace {

using host::PendingCall;
using host::SentItem;
using host::SyncItem;
using host::ThreadQueue;

struct WindowRecord {
  WindowHandle handle = 0;
  WindowProc proc;
  std::shared_ptr<ThreadQueue> queue;
  host::WindowEntry entry;
};

struct Globals {
  std::mutex mutex;
  std::map<uint32_t, std::shared_ptr<ThreadQueue>> queues;
  std::map<WindowHandle, std::shared_ptr<WindowRecord>> windows;
};

// Never destroyed: other threads may still send while the process exits.
Globals& G() {
  static auto* globals = new Globals;
  return *globals;
}

uint32_t CurrentThreadId() {
  return static_cast<uint32_t>(::gettid());
}

std::shared_ptr<ThreadQueue> QueueOf(uint32_t tid) {
  auto& g = G();
  std::lock_guard lock(g.mutex);
  auto& slot = g.queues[tid];
  if (!slot)
    slot = std::make_shared<ThreadQueue>(tid);
  return slot;
}

void Complete(PendingCall& call, uint32_t error) {
  // The waiting thread may free the call as soon as it sees `done`: keep the queue alive.
  std::shared_ptr<ThreadQueue> replyTo = call.replyTo;
  {
    std::lock_guard lock(replyTo->mutex);
    if (error)
      call.error = error;
    call.done = true;
    call.answered = true;
  }
  replyTo->Wake();
}

// Ends the calling thread's part when it exits: its queue stops taking messages, whatever
// waits in it fails, and its windows go away with it, as on Windows.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  QueueHolder() = default;
  QueueHolder(const QueueHolder&) = delete;
  QueueHolder& operator=(const QueueHolder&) = delete;
  ~QueueHolder() {
    if (!queue)
      return;
    std::vector<std::shared_ptr<WindowRecord>> owned;
    {
      auto& g = G();
      std::lock_guard lock(g.mutex);
      g.queues.erase(queue->tid);
      for (auto it = g.windows.begin(); it != g.windows.end();) {
        if (it->second->queue == queue) {
          owned.push_back(it->second);
          it = g.windows.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& window : owned)
      host::RemoveWindowEntry(window->entry);
    std::deque<SentItem*> sent;
    std::deque<SyncItem*> sync;
    {
      std::lock_guard lock(queue->mutex);
      queue->closed = true;
      sent.swap(queue->sent);
      sync.swap(queue->syncCalls);
    }
    for (auto* item : sent)
      Complete(*item, ErrorInvalidWindowHandle);
    for (auto* item : sync)
      Complete(*item, ErrorInvalidFunction);
  }
};

thread_local QueueHolder currentQueue;

const std::shared_ptr<ThreadQueue>& SelfPtr() {
  if (!currentQueue.queue)
    currentQueue.queue = QueueOf(CurrentThreadId());
  return currentQueue.queue;
}

ThreadQueue& Self() {
  return *SelfPtr();
}

std::shared_ptr<WindowRecord> LocalWindow(WindowHandle window) {
  auto& g = G();
  std::lock_guard lock(g.mutex);
  auto it = g.windows.find(window);
  return it == g.windows.end() ? nullptr : it->second;
}

LResult CallProc(const WindowRecord& record, uint32_t message, WParam wParam, LParam lParam) {
  return record.proc ? record.proc(record.handle, message, wParam, lParam)
                     : DefWindowProc(record.handle, message, wParam, lParam);
}

void RunSent(SentItem& item) {
  auto record = LocalWindow(item.message.hwnd);
  if (!record) {
    Complete(item, ErrorInvalidWindowHandle);
    return;
  }
  try {
    item.result = CallProc(*record, item.message.message, item.message.wParam, item.message.lParam);
  } catch (...) {
    item.exception = std::current_exception();
  }
  Complete(item, 0);
}

void RunSync(SyncItem& item) {
  try {
    (*item.fn)();
  } catch (...) {
    item.exception = std::current_exception();
  }
  Complete(item, 0);
}

// Delivers what other threads sent to this thread's windows; with `sync`, the synchronised
// calls too, in the order they came.
void DeliverPending(ThreadQueue& self, bool sync) {
  for (;;) {
    SentItem* sent = nullptr;
    SyncItem* call = nullptr;
    {
      std::lock_guard lock(self.mutex);
      if (!self.sent.empty()) {
        sent = self.sent.front();
        self.sent.pop_front();
      } else if (sync && !self.syncCalls.empty()) {
        call = self.syncCalls.front();
        self.syncCalls.pop_front();
      }
    }
    if (sent)
      RunSent(*sent);
    else if (call)
      RunSync(*call);
    else
      return;
  }
}

int RemainingMs(std::chrono::steady_clock::time_point deadline, uint32_t timeoutMs) {
  if (timeoutMs == Infinite)
    return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// The one wait everything uses: for objects, for an extra descriptor (a socket awaiting a
// reply; its index is objects.size()), or until `finished` says so (also objects.size()).
// With `deliver`, the thread's sent messages (and on the main thread its synchronised calls)
// are delivered while it waits.
uint32_t Wait(std::span<Waitable* const> objects, int extraFd, bool deliver, uint32_t timeoutMs,
              const std::function<bool()>& finished = {}) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  ThreadQueue* self = deliver ? &Self() : nullptr;
  bool sync = deliver && IsMainThread();
  std::vector<pollfd> fds;
  for (auto* object : objects)
    fds.push_back({static_cast<int>(object->NativeHandle()), POLLIN, 0});
  if (extraFd >= 0)
    fds.push_back({extraFd, POLLIN, 0});
  if (self)
    fds.push_back({self->wakeFd, POLLIN, 0});
  for (;;) {
    if (self) {
      self->Drain();
      DeliverPending(*self, sync);
    }
    if (finished && finished())
      return static_cast<uint32_t>(objects.size());
    for (auto& fd : fds)
      fd.revents = 0;
    int n = ::poll(fds.data(), fds.size(), RemainingMs(deadline, timeoutMs));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      SetLastError(ErrorInvalidHandle);
      return WaitFailed;
    }
    for (size_t i = 0; i < objects.size(); ++i)
      if (fds[i].revents && objects[i]->Acquire())
        return static_cast<uint32_t>(i);
    if (extraFd >= 0 && fds[objects.size()].revents)
      return static_cast<uint32_t>(objects.size());
    if (n == 0 && RemainingMs(deadline, timeoutMs) == 0)
      return WaitTimeout;
  }
}

void WaitForCompletion(PendingCall& call) {
  ThreadQueue& self = Self();
  Wait({}, -1, true, Infinite, [&] {
    std::lock_guard lock(self.mutex);
    return call.done;
  });
}

// Hands a call to another thread's queue; false when that thread has ended.
template <typename Item>
bool Enqueue(ThreadQueue& target, std::deque<Item*> ThreadQueue::*list, Item& item) {
  item.replyTo = SelfPtr();
  {
    std::lock_guard lock(target.mutex);
    if (target.closed)
      return false;
    (target.*list).push_back(&item);
  }
  target.Wake();
  return true;
}

} // namespace

namespace host {

bool SendToLocalWindow(SentItem& item) {
  auto record = LocalWindow(item.message.hwnd);
  if (!record || !Enqueue(*record->queue, &ThreadQueue::sent, item)) {
    SetLastError(ErrorInvalidWindowHandle);
    return false;
  }
  WaitForCompletion(item);
  return true;
}

bool PostToLocalWindow(const Message& message) {
  auto record = LocalWindow(message.hwnd);
  if (record) {
    std::lock_guard lock(record->queue->mutex);
    if (!record->queue->closed) {
      record->queue->posted.push_back(message);
      record->queue->Wake();
      return true;
    }
  }
  SetLastError(ErrorInvalidWindowHandle);
  return false;
}

void WaitForSocket(int socketFd) {
  Wait({}, socketFd, true, Infinite);
}

} // namespace host

WindowHandle CreateWindow(std::u16string_view className, WindowKind kind, WindowProc proc) {
  // Other processes reach every window, the spawn service's message-only one included.
  if (!host::StartIpcListener())
    return 0;
  auto record = std::make_shared<WindowRecord>();
  record->proc = std::move(proc);
  record->queue = SelfPtr();
  record->entry.threadId = CurrentThreadId();
  record->entry.topLevel = kind == WindowKind::TopLevel;
  record->entry.className = std::u16string(className);
  if (!host::ReadProcessIdentity(::getpid(), record->entry.owner)) {
    SetLastError(ErrorAccessDenied);
    return 0;
  }
  auto& g = G();
  for (;;) {
    uint64_t handle = host::AllocateWindowHandle();
    if (handle == 0) {
      SetLastError(ErrorAccessDenied);
      return 0;
    }
    std::lock_guard lock(g.mutex);
    // A handle given out by another machine root may still be alive in this process.
    if (g.windows.count(handle))
      continue;
    record->handle = handle;
    record->entry.handle = handle;
    g.windows[handle] = record;
    break;
  }
  if (!host::AddWindowEntry(record->entry)) {
    std::lock_guard lock(g.mutex);
    g.windows.erase(record->handle);
    SetLastError(ErrorAccessDenied);
    return 0;
  }
  return record->handle;
}

bool DestroyWindow(WindowHandle window) {
  auto record = LocalWindow(window);
  if (!record) {
    SetLastError(IsWindow(window) ? ErrorAccessDenied : ErrorInvalidWindowHandle);
    return false;
  }
  if (record->queue->tid != CurrentThreadId()) {
    SetLastError(ErrorAccessDenied);
    return false;
  }
  CallProc(*record, WmDestroy, 0, 0);
  {
    auto& g = G();
    std::lock_guard lock(g.mutex);
    g.windows.erase(window);
  }
  host::RemoveWindowEntry(record->entry);
  return true;
}

bool IsWindow(WindowHandle window) {
  host::WindowEntry entry;
  return LocalWindow(window) ||
         (window && host::LookupWindowEntry(window, entry) && entry.owner.pid != ::getpid());
}

LResult DefWindowProc(WindowHandle window, uint32_t message, WParam, LParam) {
  if (message == WmClose)
    DestroyWindow(window);
  return 0;
}

WindowHandle FindWindow(std::u16string_view className) {
  host::WindowEntry entry;
  return host::FindTopLevelWindow(className, entry) ? entry.handle : 0;
}

uint32_t GetWindowThreadProcessId(WindowHandle window, uint32_t* processId) {
  host::WindowEntry entry;
  if (auto record = LocalWindow(window)) {
    entry = record->entry;
  } else if (!window || !host::LookupWindowEntry(window, entry)) {
    SetLastError(ErrorInvalidWindowHandle);
    return 0;
  }
  if (processId)
    *processId = static_cast<uint32_t>(entry.owner.pid);
  return entry.threadId;
}

LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  if (auto record = LocalWindow(window)) {
    if (record->queue->tid == CurrentThreadId())
      return CallProc(*record, message, wParam, lParam);
    SentItem item;
    item.message = {window, message, wParam, lParam};
    if (message == WmCopyData)
      item.CopyDataFrom(reinterpret_cast<const CopyDataStruct*>(lParam));
    if (!host::SendToLocalWindow(item))
      return 0;
    if (item.exception)
      std::rethrow_exception(item.exception);
    if (item.error) {
      SetLastError(item.error);
      return 0;
    }
    return item.result;
  }
  host::WindowEntry entry;
  if (!window || !host::LookupWindowEntry(window, entry) || entry.owner.pid == ::getpid()) {
    SetLastError(ErrorInvalidWindowHandle);
    return 0;
  }
  LResult result = 0;
  if (!host::RemoteDeliver(entry.owner.pid, {window, message, wParam, lParam}, false, result))
    return 0;
  return result;
}

bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WmCopyData) {
    SetLastError(ErrorMessageSyncOnly);
    return false;
  }
  if (LocalWindow(window))
    return host::PostToLocalWindow({window, message, wParam, lParam});
  host::WindowEntry entry;
  if (!window || !host::LookupWindowEntry(window, entry) || entry.owner.pid == ::getpid()) {
    SetLastError(ErrorInvalidWindowHandle);
    return false;
  }
  LResult ignored = 0;
  return host::RemoteDeliver(entry.owner.pid, {window, message, wParam, lParam}, true, ignored);
}

void PostQuitMessage(int exitCode) {
  ThreadQueue& self = Self();
  std::lock_guard lock(self.mutex);
  self.quit = true;
  self.quitCode = exitCode;
}

void PostWakeUp() {
  ThreadQueue& self = Self();
  std::lock_guard lock(self.mutex);
  self.posted.push_back({0, WmNull, 0, 0});
}

namespace {

// Takes a posted message, or WM_QUIT once the queue is otherwise empty.
bool TakePosted(ThreadQueue& self, Message& message) {
  std::lock_guard lock(self.mutex);
  if (!self.posted.empty()) {
    message = self.posted.front();
    self.posted.pop_front();
    return true;
  }
  if (self.quit) {
    self.quit = false;
    message = {0, WmQuit, static_cast<WParam>(self.quitCode), 0};
    return true;
  }
  return false;
}

} // namespace

bool GetMessage(Message& message) {
  ThreadQueue& self = Self();
  Wait({}, -1, true, Infinite, [&] { return TakePosted(self, message); });
  return message.message != WmQuit;
}

bool PeekMessage(Message& message) {
  ThreadQueue& self = Self();
  self.Drain();
  DeliverPending(self, IsMainThread());
  return TakePosted(self, message);
}

LResult DispatchMessage(const Message& message) {
  auto record = LocalWindow(message.hwnd);
  if (!record || record->queue->tid != CurrentThreadId())
    return 0;
  return CallProc(*record, message.message, message.wParam, message.lParam);
}

uint32_t RegisterWindowMessage(std::u16string_view name) {
  uint32_t id = host::RegisterMachineMessage(name);
  if (id == 0)
    SetLastError(name.empty() ? ErrorInvalidParameter : ErrorAccessDenied);
  return id;
}

Event::Event(bool manualReset, bool initialState)
    : handle_(::eventfd(initialState ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC)),
      manualReset_(manualReset) {}

Event::~Event() {
  if (handle_ >= 0)
    ::close(static_cast<int>(handle_));
}

void Event::Set() {
  uint64_t one = 1;
  ssize_t n = ::write(static_cast<int>(handle_), &one, sizeof one);
  (void)n; // only fails when the counter is full: it is signalled then anyway
}

void Event::Reset() {
  uint64_t value;
  ssize_t n = ::read(static_cast<int>(handle_), &value, sizeof value);
  (void)n; // EAGAIN: it was not signalled
}

bool Event::Acquire() {
  if (manualReset_)
    return true;
  // An auto-reset event wakes one waiter: whoever reads the counter first.
  uint64_t value;
  return ::read(static_cast<int>(handle_), &value, sizeof value) == sizeof value;
}

uint32_t WaitForObjects(std::span<Waitable* const> objects, uint32_t timeoutMs) {
  return Wait(objects, -1, false, timeoutMs);
}

uint32_t MsgWaitForObjects(std::span<Waitable* const> objects, uint32_t timeoutMs) {
  return Wait(objects, -1, true, timeoutMs);
}

bool IsMainThread() {
  return ::gettid() == ::getpid();
}

void Synchronize(const std::function<void()>& fn) {
  if (IsMainThread()) {
    fn();
    return;
  }
  SyncItem item;
  item.fn = &fn;
  if (!Enqueue(*QueueOf(static_cast<uint32_t>(::getpid())), &ThreadQueue::syncCalls, item))
    throw std::runtime_error("Synchronize: the main thread has ended");
  WaitForCompletion(item);
  if (item.exception)
    std::rethrow_exception(item.exception);
  if (item.error)
    throw std::runtime_error("Synchronize: the main thread has ended");
}

} // namespace platform
