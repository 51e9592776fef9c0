// The machine-wide table of windows: which process and thread own a handle, its class, and
// whether FindWindow may return it; plus the machine's registered window messages. Host
// backend only.
//
// Layout under <root>/run/:
//   windows/<handle>    one entry per live window: "pid starttime tid toplevel\nclass"
//   windows.next        the last handle given out (guarded by an flock)
//   messages            registered message names, one a line; line n has id 0xC000 + n
// Entries of processes that have ended are ignored and removed by whoever finds them.
// Every function is safe to call from several threads and processes at once.
#pragma once

#include "platform/host/process_table.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::host {

struct WindowEntry {
  uint64_t handle = 0;
  ProcessIdentity owner;
  uint32_t threadId = 0;
  bool topLevel = false;
  std::u16string className;
  std::string entryPath; // where the entry lives, to remove it again
};

// Gives out a handle that no live window of the machine uses; 0 on failure.
uint64_t AllocateWindowHandle();
bool AddWindowEntry(WindowEntry& entry);
void RemoveWindowEntry(const WindowEntry& entry);
// The entry of a live window; false (and a stale entry removed) otherwise.
bool LookupWindowEntry(uint64_t handle, WindowEntry& entry);
// The live top-level window of that class with the lowest handle, or false.
bool FindTopLevelWindow(std::u16string_view className, WindowEntry& entry);

// 0 on failure.
uint32_t RegisterMachineMessage(std::u16string_view name);

} // namespace platform::host
