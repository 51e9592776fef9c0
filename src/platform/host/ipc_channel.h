// Messages between processes of the emulated machine. Host backend only.
//
// A process that owns a window listens on an abstract Unix-domain socket named after its pid
// ("kova-setup-ipc.<pid>"): no file to go stale, and a process that has ended refuses the
// connection. One connection carries one message: a fixed request record (with the copy-data
// bytes of WM_COPYDATA behind it) and, for a send, a fixed reply record. Each connection is
// served by its own thread, which hands the message to the owner thread's queue like any
// other sending thread; so a process can serve several senders, and a sender that waits for
// its reply keeps delivering what is sent to it (two processes sending to each other do not
// deadlock).
#pragma once

#include "platform/messaging.h"

namespace platform::host {

// Starts this process's listener the first time; false (with the last error) when the socket
// cannot be made.
bool StartIpcListener();

// Sends (or posts) a message to a window of another process. False with the last error when
// the process cannot be reached or the window is gone.
bool RemoteDeliver(int pid, const Message& message, bool post, LResult& result);

} // namespace platform::host
