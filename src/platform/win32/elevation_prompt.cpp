#include "platform/win32/elevation_prompt.h"

#include "platform/errors.h"
#include "platform/win32/win_support.h"

#include <atomic>

namespace platform::win32 {
namespace {

std::atomic<bool> refuseNext{false};

} // namespace

void RefuseNextElevationPrompt() {
  refuseNext = true;
}

bool ElevationPromptRefused() {
  if (!refuseNext.exchange(false))
    return false;
  ::SetLastError(ErrorCancelled);
  return true;
}

} // namespace platform::win32
