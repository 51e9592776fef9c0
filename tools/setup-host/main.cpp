// setup-host: the command line of the emulated Windows machine: create one, map paths, use its
// registry, hold files and stand in for running programs, carry out pending operations at a
// restart, read its logs, see and drive its programs' windows. Text arguments and output are UTF-8.
#include "command.h"

#include <cstdlib>
#include <cstring>

namespace setup_host {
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
    {"ui", "see and drive the programs' windows: list, dump, click, type, key, screenshot", CmdUi},
};

} // namespace
} // namespace setup_host

int main(int argc, char** argv) {
  int first = 1;
  if (argc >= 3 && std::strcmp(argv[1], "--root") == 0) {
    // Everything below reads the root from the environment, so that processes the machine
    // starts inherit it too.
    setenv("SETUP_HOST_ROOT", argv[2], 1);
    first = 3;
  }
  const tool_common::Program program{"setup-host",
                                     "The machine root is DIR, else $SETUP_HOST_ROOT, else\n"
                                     "${XDG_DATA_HOME:-$HOME/.local/share}/kova-setup/machine.\n\n",
                                     "[--root DIR] COMMAND [ARGS...]", setup_host::commands};
  return tool_common::RunCommand(program, argc, argv, first);
}
