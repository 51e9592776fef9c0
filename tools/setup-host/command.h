// What every setup-host subcommand shares: its signature, usage errors, and UTF-8 output.
// The machine root is set before a command runs: --root DIR, else $SETUP_HOST_ROOT, else the
// default (platform/host/machine.h).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace setup_host {

// Arguments after the subcommand name, as UTF-8 (the terminal's encoding).
using Args = std::vector<std::string>;

// Returns the process exit code: 0 success, 1 a negative answer (missing key, failed
// verification), 2 an error (which is reported by throwing).
using CommandFunction = int (*)(const Args& args);

struct Command {
  const char* name;
  const char* summary;
  CommandFunction run;
};

// Wrong arguments: reported with the subcommand's usage, exit 2.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A failure that names its file and cause ("FILE: cause"), exit 2.
class ToolError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

bool IsHelp(const Args& args);
void PrintUtf8(std::u16string_view text); // to stdout, no conversion of line ends
void PrintLine(std::u16string_view text);

// The subcommands, each defined in its own cmd_*.cpp.
int CmdReg(const Args& args);
int CmdReboot(const Args& args);
int CmdInit(const Args& args);
int CmdPath(const Args& args);
int CmdHold(const Args& args);
int CmdLog(const Args& args);
int CmdWindow(const Args& args);

} // namespace setup_host
