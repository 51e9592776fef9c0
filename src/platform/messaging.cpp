// The parts of the messaging service that are the same on every backend.
#include "platform/messaging.h"

namespace platform {

Thread::Thread(std::function<void()> fn)
    : thread_([this, fn = std::move(fn)] {
        fn();
        done_.Set();
      }) {}

Thread::~Thread() {
  Join();
}

void Thread::Join() {
  if (thread_.joinable())
    thread_.join();
}

} // namespace platform
