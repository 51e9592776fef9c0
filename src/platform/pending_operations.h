// Renames and deletions carried out at the next restart of the system, for files that are in
// use now (a running uninstaller, a locked library).
//
// Windows keeps them, in the order scheduled, in the REG_MULTI_SZ value
// HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\PendingFileRenameOperations. Thread-safe;
// failures set the last error.
#pragma once

#include <string_view>

namespace platform {

// Schedules moving `from` to `to` (which must not exist then) at the next restart, or deleting
// `from` when `to` is empty. Paths are absolute Windows paths; `from` must exist now.
bool MoveFileDelayUntilReboot(std::u16string_view from, std::u16string_view to);

} // namespace platform
