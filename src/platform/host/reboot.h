// A restart of the emulated machine: the pending renames and deletions are carried out.
// Host backend only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::host {

struct PendingOperation {
  std::u16string from;  // Windows paths, as scheduled
  std::u16string to;    // empty: delete `from`
  bool replace = false; // the target may be replaced ("!" before it in the stored value)
};

// The stored value's data <-> the operations. The value holds pairs of NT paths ("\??\C:\..."),
// each NUL-terminated, an empty second string for a deletion, and one more NUL at the end.
std::vector<uint8_t> EncodePendingOperations(const std::vector<PendingOperation>& operations);
std::vector<PendingOperation> DecodePendingOperations(const std::vector<uint8_t>& data);

// The operations scheduled now, in order. False with the last error set.
bool ReadPendingOperations(std::vector<PendingOperation>& operations);

struct PendingOutcome {
  PendingOperation operation;
  uint32_t error = 0; // ErrorSuccess or why the operation failed
};

// Takes the pending operations off the registry and carries them out in order, each
// independently of the others' success, as Windows does at startup. False with the last error
// set when the registry cannot be read or written (then nothing was done).
bool PerformPendingOperations(std::vector<PendingOutcome>& outcomes);

} // namespace platform::host
