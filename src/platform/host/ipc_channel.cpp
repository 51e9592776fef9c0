// Host backend: the per-process socket that carries messages between processes.
#include "platform/host/ipc_channel.h"

#include "platform/errors.h"
#include "platform/host/messaging_internal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform::host {
namespace {

constexpr uint32_t RequestMagic = 0x4B4D5347; // "KMSG"
constexpr uint32_t ReplyMagic = 0x4B524550;   // "KREP"
// Far above any message the setup sends; a larger count is a malformed request.
constexpr uint32_t MaxCopyData = 64u << 20;

enum : uint32_t { KindSend = 1, KindPost = 2 };

struct WireRequest {
  uint32_t magic;
  uint32_t kind;
  uint64_t window;
  uint32_t message;
  uint32_t hasCopyData;
  uint64_t wParam;
  int64_t lParam;
  uint64_t dwData;
  uint32_t cbData;
  uint32_t reserved;
};

struct WireReply {
  uint32_t magic;
  uint32_t error; // 0, or the Windows error of a failed delivery
  int64_t result;
};

sockaddr_un AddressOf(int pid, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Abstract namespace: the name starts with a NUL byte and is not a file.
  std::string name = "kova-setup-ipc." + std::to_string(pid);
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return address;
}

bool ReadAll(int fd, void* buffer, size_t size) {
  auto* out = static_cast<char*>(buffer);
  while (size > 0) {
    ssize_t n = ::recv(fd, out, size, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    out += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void* buffer, size_t size) {
  const auto* in = static_cast<const char*>(buffer);
  while (size > 0) {
    ssize_t n = ::send(fd, in, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    in += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The sends this process's connections are delivering. A window procedure may end the
// process right after it returns (a window closed by the message it answers); the reply is
// still the sender's, so the process's exit waits until the answered ones are written.
struct Deliveries {
  std::mutex mutex;
  std::vector<const SentItem*> items;
  int pid = 0; // the process that registered the exit wait (a forked child has none running)
};

Deliveries& InFlight() {
  static auto* deliveries = new Deliveries; // never destroyed: connection threads outlive exit
  return *deliveries;
}

void WaitForAnsweredReplies() {
  auto& d = InFlight();
  if (d.pid != ::getpid())
    return;
  // Bounded: a connection that cannot write (its sender gone) must not hold the exit.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(d.mutex);
      bool owed = false;
      for (const SentItem* item : d.items)
        owed = owed || item->answered;
      if (!owed)
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Registers a delivery for as long as it lives.
class Delivery {
public:
  explicit Delivery(const SentItem& item) : item_(item) {
    std::lock_guard lock(InFlight().mutex);
    InFlight().items.push_back(&item_);
  }
  ~Delivery() {
    auto& d = InFlight();
    std::lock_guard lock(d.mutex);
    d.items.erase(std::find(d.items.begin(), d.items.end(), &item_));
  }
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;

private:
  const SentItem& item_;
};

// Serves one connection: one message in, for a send one reply out.
void Serve(int fd) {
  WireRequest request;
  WireReply reply{ReplyMagic, 0, 0};
  // The abstract namespace is open to every user of the host: only this user's programs
  // may send to its windows, as only one desktop's programs can on Windows.
  ucred peer{};
  socklen_t peerLength = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) != 0 ||
      peer.uid != ::getuid()) {
    ::close(fd);
    return;
  }
  if (!ReadAll(fd, &request, sizeof request) || request.magic != RequestMagic ||
      (request.kind != KindSend && request.kind != KindPost) || request.cbData > MaxCopyData) {
    ::close(fd); // malformed: the sender sees the connection end without a reply
    return;
  }
  SentItem item;
  item.message = {static_cast<WindowHandle>(request.window), request.message,
                  static_cast<WParam>(request.wParam), static_cast<LParam>(request.lParam)};
  if (request.hasCopyData) {
    item.data.resize(request.cbData);
    if (!ReadAll(fd, item.data.data(), item.data.size())) {
      ::close(fd);
      return;
    }
    item.copyData = {static_cast<uintptr_t>(request.dwData), request.cbData,
                     item.data.empty() ? nullptr : item.data.data()};
    item.message.lParam = reinterpret_cast<LParam>(&item.copyData);
  }
  Delivery delivery(item); // until the reply is written
  if (request.kind == KindPost) {
    if (!PostToLocalWindow(item.message))
      reply.error = GetLastError();
  } else if (!SendToLocalWindow(item)) {
    reply.error = GetLastError();
  } else if (item.exception) {
    // The receiving procedure failed; the sender in the other process only learns that the
    // call failed, this process reports what happened.
    try {
      std::rethrow_exception(item.exception);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "window procedure of %llu failed: %s\n",
                   static_cast<unsigned long long>(request.window), e.what());
    } catch (...) {
      std::fprintf(stderr, "window procedure of %llu failed\n",
                   static_cast<unsigned long long>(request.window));
    }
    reply.error = ErrorInvalidFunction;
  } else {
    reply.error = item.error;
    reply.result = item.result;
  }
  WriteAll(fd, &reply, sizeof reply);
  ::close(fd);
}

void Listen(int listener) {
  for (;;) {
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE)
        continue;
      std::fprintf(stderr, "message listener stopped: %s\n", std::strerror(errno));
      return;
    }
    // A connection of its own thread: a send may wait long for the owner thread, and other
    // senders must not wait behind it.
    std::thread(Serve, fd).detach();
  }
}

} // namespace

bool StartIpcListener() {
  static std::mutex mutex;
  static int startedFor = 0; // the pid: a forked child must start its own
  std::lock_guard lock(mutex);
  int pid = ::getpid();
  if (startedFor == pid)
    return true;
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  socklen_t length = 0;
  sockaddr_un address = AddressOf(pid, length);
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener, 64) != 0) {
    if (listener >= 0)
      ::close(listener);
    SetLastError(ErrorAccessDenied);
    return false;
  }
  std::thread(Listen, listener).detach();
  if (startedFor == 0)
    std::atexit(WaitForAnsweredReplies);
  {
    // A forked child keeps copies of its parent's deliveries, which no thread of its serves.
    std::lock_guard deliveriesLock(InFlight().mutex);
    InFlight().items.clear();
    InFlight().pid = pid;
  }
  startedFor = pid;
  return true;
}

bool RemoteDeliver(int pid, const Message& message, bool post, LResult& result) {
  result = 0;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  socklen_t length = 0;
  sockaddr_un address = AddressOf(pid, length);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    if (fd >= 0)
      ::close(fd);
    SetLastError(ErrorInvalidWindowHandle); // the owning process has ended
    return false;
  }
  WireRequest request{};
  request.magic = RequestMagic;
  request.kind = post ? KindPost : KindSend;
  request.window = message.hwnd;
  request.message = message.message;
  request.wParam = message.wParam;
  request.lParam = message.lParam;
  const CopyDataStruct* copyData = nullptr;
  if (message.message == WmCopyData && message.lParam) {
    copyData = reinterpret_cast<const CopyDataStruct*>(message.lParam);
    request.hasCopyData = 1;
    request.dwData = copyData->dwData;
    request.cbData = copyData->lpData ? copyData->cbData : 0;
    request.lParam = 0; // a pointer means nothing in the other process
    if (request.cbData > MaxCopyData) {
      ::close(fd);
      SetLastError(ErrorNotEnoughMemory);
      return false;
    }
  }
  bool sent = WriteAll(fd, &request, sizeof request) &&
              (!copyData || WriteAll(fd, copyData->lpData, request.cbData));
  WireReply reply{};
  if (sent) {
    WaitForSocket(fd);
    sent = ReadAll(fd, &reply, sizeof reply) && reply.magic == ReplyMagic;
  }
  ::close(fd);
  if (!sent) {
    SetLastError(ErrorInvalidWindowHandle); // the process ended before it answered
    return false;
  }
  if (reply.error) {
    SetLastError(reply.error);
    return false;
  }
  result = static_cast<LResult>(reply.result);
  return true;
}

} // namespace platform::host
