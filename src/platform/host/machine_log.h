// The emulated machine's logs: what the machine would have shown or done where no one can
// watch (message boxes, shell opens, started processes, association-change notices, close requests
// to stand-in windows). One append-only file per kind in the machine root, "<kind>.log", UTF-8, one
// record per line:
//
//   <UTC time ISO 8601>\t<pid>\t<elevated|user>\t<field>\t<field>...
//
// Fields are escaped so that a record stays one line: "\\" for a backslash, "\t", "\n", "\r".
// Several processes may append at once: each record is one write under an exclusive lock.
//
// Host backend only. Thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::host {

enum class MachineLogKind { MessageBox, Shell, Process, Association, Window };

struct MachineLogRecord {
  std::string time;
  long pid = 0;
  bool elevated = false;
  std::vector<std::u16string> fields;
};

// "messagebox", "shell", "process", "assoc", "window".
const char* MachineLogName(MachineLogKind kind);
// The kind of a name above; false for any other name.
bool MachineLogKindFromName(std::string_view name, MachineLogKind& kind);
std::string MachineLogPath(MachineLogKind kind);

// Appends a record with the time, this process and whether it runs elevated. False with the
// last error set when the log cannot be written.
bool AppendMachineLog(MachineLogKind kind, const std::vector<std::u16string>& fields);

// The records of a log in order (none when it does not exist). False with a message naming the
// file and line for a line that is not a record.
bool ReadMachineLog(MachineLogKind kind, std::vector<MachineLogRecord>& records,
                    std::string& error);

std::string EscapeLogField(std::u16string_view field);
// False for a backslash that starts no known escape.
bool UnescapeLogField(std::string_view text, std::u16string& field);

} // namespace platform::host
