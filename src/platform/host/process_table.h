// The emulated machine's view of Linux processes: which ones are alive (a pid together with
// its start time, so that a reused pid is not taken for the old process), and the records of
// the processes the machine started (their Windows image path and command line). Host
// backend only.
//
// Records live in <root>/run/processes/<pid>, written atomically; every function is safe to
// call from several threads and processes at once.
#pragma once

#include "platform/host/run_files.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::host {

struct ProcessIdentity {
  int pid = 0;
  uint64_t startTime = 0; // clock ticks after boot, field 22 of /proc/<pid>/stat
};

// False when the process does not exist or has already ended (a zombie).
bool ReadProcessIdentity(int pid, ProcessIdentity& identity);
bool IsProcessAlive(const ProcessIdentity& identity);

void RecordProcess(const ProcessIdentity& identity, std::u16string_view imagePath,
                   std::u16string_view commandLine);
// The record of a live process that the machine started; false when there is none (or the
// pid now belongs to another process).
bool LookupProcess(int pid, std::u16string& imagePath, std::u16string* commandLine);

} // namespace platform::host
