// setup-tool: the vendor's command-line tool for packages, setup executables, XML, INI and
// language files, and the markup of formatted labels. Text arguments and output are UTF-8.
#include "command.h"

namespace setup_tool {
namespace {

// One line per subcommand; each is defined in its own cmd_*.cpp.
const std::vector<Command> commands = {
    {"cmdline", "show how the setup parses a command line", CmdCmdline},
    {"ini", "read, write, dump and merge INI and language files", CmdIni},
    {"xml", "list and convert XML documents (text and binary)", CmdXml},
    {"pack", "build a package from files and folders", CmdPack},
    {"list", "list the files of a package", CmdList},
    {"extract", "write the files of a package into a folder", CmdExtract},
    {"verify", "check a package", CmdVerify},
    {"lng", "check language files against English", CmdLng},
    {"build", "build a setup executable from the stub and two package folders", CmdBuild},
    {"resources", "list or extract the resources attached to an executable", CmdResources},
    {"zip", "write a folder into a zip archive as the backup does", CmdZip},
    {"skin", "build a skin collection from its source, or dump one", CmdSkin},
    {"markup", "show the blocks a formatted label's text imports into", CmdMarkup},
};

} // namespace
} // namespace setup_tool

int main(int argc, char** argv) {
  // Both are set by the build: the tool and the setup program come from one source tree.
  const tool_common::Program program{
      "setup-tool", "'setup-tool --version' shows its version and the setup program's.\n\n",
      "COMMAND [ARGS...]", setup_tool::commands,
      "setup-tool " KOVA_TOOL_VERSION "\nsetup program " KOVA_SETUP_VERSION "\n"};
  return tool_common::RunCommand(program, argc, argv, 1);
}
