// What the host's message queues share with the cross-process channel. Host backend only.
#pragma once

#include "platform/messaging.h"

#include <atomic>
#include <exception>
#include <memory>
#include <vector>

namespace platform::host {

struct ThreadQueue;

// A call that one thread hands to another and waits for.
struct PendingCall {
  bool done = false; // guarded by the mutex of replyTo
  // Set with done, readable without the mutex by whoever holds the call (the process's exit
  // waits for answered calls whose reply is still to be written to another process).
  std::atomic<bool> answered{false};
  uint32_t error = 0; // a delivery failure (the window was gone)
  std::exception_ptr exception;
  std::shared_ptr<ThreadQueue> replyTo;
};

struct SentItem : PendingCall {
  Message message;
  LResult result = 0;
  // WM_COPYDATA: the receiver's own copy of the data, which message.lParam points to.
  CopyDataStruct copyData;
  std::vector<uint8_t> data;

  // Points message.lParam at a copy of the caller's record and its data.
  void CopyDataFrom(const CopyDataStruct* source);
};

struct SyncItem : PendingCall {
  const std::function<void()>* fn = nullptr;
};

// Sends to a window of this process from the calling thread and waits for the reply.
// False (with the last error) when the window is not one of this process's.
bool SendToLocalWindow(SentItem& item);
bool PostToLocalWindow(const Message& message);
// Waits until the socket is readable, delivering what is sent to the calling thread.
void WaitForSocket(int socketFd);

} // namespace platform::host
