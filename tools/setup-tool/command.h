// What every setup-tool subcommand shares: its signature, usage errors, and UTF-8 output.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace setup_tool {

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
// A file named on the command line: a Windows path (C:\..., \\?\...) or a Linux path, a
// relative one taken from the current folder. Raises UsageError for text that is not UTF-8.
std::u16string FileArgument(const std::string& argument);

// The subcommands, each defined in its own cmd_*.cpp.
int CmdCmdline(const Args& args);
int CmdIni(const Args& args);
int CmdXml(const Args& args);
int CmdPack(const Args& args);
int CmdList(const Args& args);
int CmdExtract(const Args& args);
int CmdVerify(const Args& args);
int CmdBuild(const Args& args);
int CmdResources(const Args& args);

} // namespace setup_tool
