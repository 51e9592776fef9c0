// Win32 backend of the restart operations.
//   [x] MoveFileDelayUntilReboot   MoveFileExW with MOVEFILE_DELAY_UNTIL_REBOOT (Windows keeps
//                                  the queue in PendingFileRenameOperations itself)
#include "platform/pending_operations.h"

#include "platform/errors.h"
#include "platform/win32/win_support.h"

namespace platform {

bool MoveFileDelayUntilReboot(std::u16string_view from, std::u16string_view to) {
  // Windows queues the operation without looking at the source; the interface promises that
  // it exists now, so that a mistyped path fails here rather than silently at the restart.
  std::wstring source = win32::FilePath(from);
  if (::GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES)
    return false;
  std::wstring target = win32::FilePath(to);
  return ::MoveFileExW(source.c_str(), to.empty() ? nullptr : target.c_str(),
                       MOVEFILE_DELAY_UNTIL_REBOOT);
}

} // namespace platform
