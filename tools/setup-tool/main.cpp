// setup-tool: the vendor's command-line tool for packages, setup executables, XML, INI and
// language files. Text arguments and output are UTF-8.
#include "ZUT/Base/exceptions.h"
#include "command.h"
#include "platform/text.h"

#include <cstdio>
#include <cstring>

namespace setup_tool {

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
    {"cmdline", "show how the setup parses a command line", CmdCmdline},
    {"ini", "read, write, dump and merge INI and language files", CmdIni},
    {"xml", "list and convert XML documents (text and binary)", CmdXml},
    {"pack", "build a package from files and folders", CmdPack},
    {"list", "list the files of a package", CmdList},
    {"extract", "write the files of a package into a folder", CmdExtract},
    {"verify", "check a package", CmdVerify},
    {"build", "build a setup executable from the stub and two package folders", CmdBuild},
    {"resources", "list or extract the resources attached to an executable", CmdResources},
};

void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: setup-tool COMMAND [ARGS...]\n\ncommands:\n");
  for (const auto& c : commands)
    std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
  std::fprintf(out, "\n'setup-tool COMMAND --help' describes a command.\n");
}

} // namespace
} // namespace setup_tool

int main(int argc, char** argv) {
  using namespace setup_tool;
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(stdout);
    return 0;
  }
  for (const auto& c : commands) {
    if (name != c.name)
      continue;
    Args args(argv + 2, argv + argc);
    try {
      int rc = c.run(args);
      std::fflush(stdout);
      return rc;
    } catch (const UsageError& e) {
      std::fprintf(stderr, "setup-tool %s: %s\n('setup-tool %s --help' shows the usage)\n", c.name,
                   e.what(), c.name);
    } catch (const ToolError& e) {
      std::fprintf(stderr, "setup-tool %s: %s\n", c.name, e.what());
    } catch (const Exception& e) {
      std::fprintf(stderr, "setup-tool %s: %s\n", c.name, e.what());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "setup-tool %s: %s\n", c.name, e.what());
    }
    std::fflush(stdout);
    return 2;
  }
  std::fprintf(stderr, "setup-tool: unknown command '%s'\n", name.c_str());
  PrintUsage(stderr);
  return 2;
}
