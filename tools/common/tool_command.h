// What the subcommands of setup-tool and setup-host share: their signature, the two kinds
// of failure they report, UTF-8 output, and the dispatch of `PROGRAM COMMAND ARGS...`.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tool_common {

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
// The value after the option args[i] ("--level 9"), moving i onto it; UsageError when the
// option is the last argument.
const std::string& OptionValue(const Args& args, size_t& i);
void PrintUtf8(std::u16string_view text); // to stdout, no conversion of line ends
void PrintLine(std::u16string_view text);
// In double quotes, with what would break a line or the quoting escaped: \\, \", \n, \r, \t,
// other control characters as \xHH.
std::u16string QuoteText(std::u16string_view text);

struct Program {
  const char* name;        // "setup-tool"
  const char* usageHeader; // the lines after "usage: ..." and before the command list
  const char* usageLine;   // "[--root DIR] COMMAND [ARGS...]"
  const std::vector<Command>& commands;
  const char* version = nullptr; // printed for --version; a program without one has none
};

// Runs argv[first] as a subcommand of the program with the arguments after it; prints the
// usage for --help and for an unknown command, the version for --version; turns failures
// into messages and exit 2.
int RunCommand(const Program& program, int argc, char** argv, int first);

} // namespace tool_common
