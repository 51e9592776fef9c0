// setup-host: the command line of the emulated Windows machine: create one, map paths, use its
// registry, hold files and stand in for running programs, carry out pending operations at a
// restart, read its logs. Text arguments and output are UTF-8.
#include "ZUT/Base/exceptions.h"
#include "command.h"
#include "platform/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace setup_host {

bool IsHelp(const Args& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h")
      return true;
  return false;
}

void PrintUtf8(std::u16string_view text) {
  std::string utf8 = platform::Utf16ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

void PrintLine(std::u16string_view text) {
  PrintUtf8(text);
  std::fputc('\n', stdout);
}

namespace {

// One line per subcommand; each is defined in its own cmd_*.cpp.
const std::vector<Command> commands = {
    {"reg", "query, set and delete registry keys and values", CmdReg},
    {"reboot", "restart: carry out the pending renames and deletions", CmdReboot},
    {"init", "create the machine (or complete it) and write host.ini", CmdInit},
    {"path", "map a Windows path to the Linux path, or back with --windows", CmdPath},
    {"hold", "hold a file open with a share mode, as another program would", CmdHold},
    {"log", "print the machine's logs", CmdLog},
    {"window", "stand in for a running program's top-level window", CmdWindow},
};

void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: setup-host [--root DIR] COMMAND [ARGS...]\n\n"
                    "The machine root is DIR, else $SETUP_HOST_ROOT, else\n"
                    "${XDG_DATA_HOME:-$HOME/.local/share}/kova-setup/machine.\n\ncommands:\n");
  for (const auto& c : commands)
    std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
  std::fprintf(out, "\n'setup-host COMMAND --help' describes a command.\n");
}

} // namespace
} // namespace setup_host

int main(int argc, char** argv) {
  using namespace setup_host;
  int first = 1;
  if (argc >= 3 && std::strcmp(argv[1], "--root") == 0) {
    // Everything below reads the root from the environment, so that processes the machine
    // starts inherit it too.
    setenv("SETUP_HOST_ROOT", argv[2], 1);
    first = 3;
  }
  if (argc <= first) {
    PrintUsage(stderr);
    return 2;
  }
  std::string name = argv[first];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(stdout);
    return 0;
  }
  for (const auto& c : commands) {
    if (name != c.name)
      continue;
    Args args(argv + first + 1, argv + argc);
    try {
      int rc = c.run(args);
      std::fflush(stdout);
      return rc;
    } catch (const UsageError& e) {
      std::fprintf(stderr, "setup-host %s: %s\n('setup-host %s --help' shows the usage)\n", c.name,
                   e.what(), c.name);
    } catch (const ToolError& e) {
      std::fprintf(stderr, "setup-host %s: %s\n", c.name, e.what());
    } catch (const Exception& e) {
      std::fprintf(stderr, "setup-host %s: %s\n", c.name, e.what());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "setup-host %s: %s\n", c.name, e.what());
    }
    std::fflush(stdout);
    return 2;
  }
  std::fprintf(stderr, "setup-host: unknown command '%s'\n", name.c_str());
  PrintUsage(stderr);
  return 2;
}
