// The emulated machine's logs: one append-only file per kind in the machine root, one record
// a line, fields separated by tabs (a tab, a line break or a backslash inside a field is
// written as \t, \n, \r or \\), the last field "elevated" or "user" for the calling process.
// Several processes may append at once. Host backend only.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform::host {

enum class MachineLog { MessageBox, Shell, Process, Assoc };

// The log's file in the machine root ("messagebox.log", "shell.log", ...).
std::string MachineLogPath(MachineLog log);
// False when the record could not be written.
bool AppendMachineLog(MachineLog log, std::initializer_list<std::u16string_view> fields);
// The records of a log, fields unescaped, the elevated mark included; none when missing.
std::vector<std::vector<std::u16string>> ReadMachineLog(MachineLog log);

// Whether this process runs elevated on the machine ($SETUP_HOST_ELEVATED is "1").
bool IsElevatedProcess();

} // namespace platform::host
