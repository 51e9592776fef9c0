// setup-tool markup: shows the blocks a formatted label's text imports into.
#include "command.h"
#include "platform/text.h"
#include "toolkit/text/markup.h"

#include <cstdio>

namespace setup_tool {
namespace {

const char* const usage =
    "usage: setup-tool markup [OPTIONS] [--] TEXT\n"
    "\n"
    "Imports TEXT as a formatted label does and prints its blocks, one per line:\n"
    "  text \"...\"  space  break  bold|italic|underline|strike +|-\n"
    "  color|backcolor + #RRGGBB (none: not a colour)  color|backcolor -\n"
    "  size + N (points)  size + xF (factor)  size -  big|small +|-\n"
    "  link + TARGET  link -\n"
    "\n"
    "Without options the detectors are those of a formatted label: e-mail addresses and\n"
    "URLs, tags and backslash-n on, time codes off. Each option turns one on or off:\n"
    "  --emails, --no-emails              e-mail addresses become \"mailto:\" links\n"
    "  --time-codes, --no-time-codes      [H:]M:SS[.f] becomes a \"time:\" link (milliseconds)\n"
    "  --urls, --no-urls                  \"scheme://...\" and \"www.\" words become links\n"
    "  --backslash-n, --no-backslash-n    the two characters \\n break the line\n"
    "  --tags, --no-tags                  [b], [color=...], [url=...] and the other tags\n"
    "  --                                 end of options: a TEXT that begins with '-' follows\n"
    "\n"
    "TEXT is UTF-8; so is the output.\n";

struct Switch {
  const char* name;
  bool TZUTMarkupImportOptions::*option;
};

constexpr Switch switches[] = {
    {"emails", &TZUTMarkupImportOptions::DetectEmails},
    {"time-codes", &TZUTMarkupImportOptions::DetectTimeCodes},
    {"urls", &TZUTMarkupImportOptions::DetectURLs},
    {"backslash-n", &TZUTMarkupImportOptions::BackslashNewLine},
    {"tags", &TZUTMarkupImportOptions::ParseTags},
};

// "--NAME" or "--no-NAME" of a switch: sets it and returns true.
bool ApplySwitch(const std::string& argument, TZUTMarkupImportOptions& options) {
  for (const Switch& s : switches) {
    const std::string name = s.name;
    if (argument == "--" + name || argument == "--no-" + name) {
      options.*s.option = argument == "--" + name;
      return true;
    }
  }
  return false;
}

} // namespace

int CmdMarkup(const Args& args) {
  // A formatted label's own detectors.
  TZUTMarkupImportOptions options;
  options.DetectEmails = true;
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
    if (ApplySwitch(a, options))
      continue;
    if (a.size() > 1 && a.starts_with("-"))
      throw UsageError("unknown option '" + a + "'");
    break;
  }
  if (args.size() - i != 1)
    throw UsageError("expected one TEXT (quote the markup as one argument)");
  std::u16string text;
  if (!platform::TryUtf8ToUtf16(args[i], text))
    throw ToolError("TEXT: not valid UTF-8");
  for (const TZUTMarkupBlock& block : zut::ImportMarkup(text, options))
    PrintLine(zut::DescribeMarkupBlock(block));
  return 0;
}

} // namespace setup_tool
