// setup-tool cmdline: shows how the setup reads a command line.
#include "ZUT/Base/command_line.h"
#include "command.h"
#include "platform/text.h"

#include <cstdio>
#include <optional>

namespace setup_tool {
namespace {

const char* const usage =
    "usage: setup-tool cmdline [--value NAME | --rest] [--] TEXT\n"
    "\n"
    "Parses TEXT with the setup's switch grammar and prints each command as its name, '='\n"
    "and each value in angle brackets, commands separated by one blank; free text that\n"
    "belongs to no switch has an empty name.\n"
    "\n"
    "  --value NAME  print the values of the first switch NAME, joined by ';'; exit 0 when\n"
    "                the switch is there, 1 when it is not\n"
    "  --rest        take TEXT as a whole process command line and print it without the\n"
    "                program's path, as the setup sees its switches\n"
    "  --            end of options: a TEXT that begins with '-' follows\n"
    "\n"
    "TEXT and NAME are UTF-8; so is the output.\n";

std::u16string FromUtf8Argument(const std::string& argument, const char* what) {
  std::u16string text;
  if (!platform::TryUtf8ToUtf16(argument, text))
    throw ToolError(std::string(what) + ": not valid UTF-8");
  return text;
}

} // namespace

int CmdCmdline(const Args& args) {
  std::optional<std::string> valueName;
  bool rest = false;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(usage, stdout);
      return 0;
    }
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "--value") {
      if (i + 1 >= args.size())
        throw UsageError("--value needs a switch NAME");
      valueName = args[++i];
    } else if (a == "--rest") {
      rest = true;
    } else if (a.size() > 1 && a.starts_with("--")) {
      throw UsageError("unknown option '" + a + "'");
    } else {
      break;
    }
  }
  if (valueName && rest)
    throw UsageError("--value and --rest exclude each other");
  if (args.size() - i != 1)
    throw UsageError("expected one TEXT (quote the command line as one argument)");

  const std::u16string text = FromUtf8Argument(args[i], "TEXT");
  if (rest) {
    PrintLine(GetCommandLineRest(text));
    return 0;
  }
  if (valueName) {
    std::u16string value;
    if (!GetSwitchValue(text, FromUtf8Argument(*valueName, "NAME"), value))
      return 1;
    PrintLine(value);
    return 0;
  }
  TZUTCommandLineProcessor processor;
  processor.Parse(text);
  PrintLine(processor.Dump());
  return 0;
}

} // namespace setup_tool
