// The Windows environment of the emulated machine's processes, as Windows builds it at logon
// from the registry. Host backend only: the Linux environment of the process is not used,
// because its variables (HOME, PATH, TMPDIR) name Linux paths.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::host {

using EnvironmentBlock = std::vector<std::pair<std::u16string, std::u16string>>;

// The variables of a 32-bit process of the interactive user: the system's fixed ones, the
// program and profile folders, HKLM's Session Manager\Environment, then HKCU's Volatile
// Environment and Environment (a user's Path is appended to the system's). False with the last
// error set when the registry cannot be read.
bool MachineEnvironment(EnvironmentBlock& block);

// Expands %NAME% against a block: unknown names and a lone % stay as written.
std::u16string ExpandWith(const EnvironmentBlock& block, std::u16string_view source);

} // namespace platform::host
