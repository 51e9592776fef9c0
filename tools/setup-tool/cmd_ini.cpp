// setup-tool ini: reads, writes, dumps and merges INI and language files.
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/strings.h"
#include "command.h"
#include "platform/errors.h"
#include "platform/text.h"

#include <cstdio>

namespace setup_tool {
namespace {

const char* const usageIni =
    "usage: setup-tool ini get FILE SECTION KEY\n"
    "       setup-tool ini set FILE SECTION KEY VALUE [--force]\n"
    "       setup-tool ini dump FILE\n"
    "       setup-tool ini merge TARGET SOURCE [--overwrite] [--force]\n"
    "\n"
    "Reads and writes INI and language files (UTF-8, UTF-16LE or UTF-16BE with a byte order\n"
    "mark, else the ANSI code page). Sections and keys ignore case; nothing is trimmed.\n"
    "Arguments after \"--\" are never options. 'setup-tool ini SUBCOMMAND --help' describes one.\n";

const char* const usageGet =
    "usage: setup-tool ini get FILE SECTION KEY\n"
    "\n"
    "Prints the value of the first line with KEY in SECTION. Exit 1 when the key is missing.\n";

const char* const usageSet =
    "usage: setup-tool ini set FILE SECTION KEY VALUE [--force]\n"
    "\n"
    "Writes KEY=VALUE into SECTION: replaces the first line with KEY in its place, else appends\n"
    "it (and the section). The file keeps its encoding; a new file is UTF-16LE with a byte order\n"
    "mark. A file that exists but cannot be read is left alone, and so is one whose rewrite\n"
    "would lose part of it (lines before the first section, UTF-16 without a byte order mark),\n"
    "unless --force.\n";

const char* const usageDump =
    "usage: setup-tool ini dump FILE\n"
    "\n"
    "Prints every section (those without lines too) and its lines as stored, as UTF-8.\n";

const char* const usageMerge =
    "usage: setup-tool ini merge TARGET SOURCE [--overwrite] [--force]\n"
    "\n"
    "Copies SOURCE into TARGET: sections TARGET lacks are copied whole; in sections both have,\n"
    "keys TARGET lacks are added, and with --overwrite existing keys take SOURCE's value.\n"
    "TARGET keeps its encoding and is created (UTF-16LE) when missing. A TARGET whose rewrite\n"
    "would lose part of it is left alone, unless --force.\n";

struct Invocation {
  std::vector<std::u16string> positional;
  std::vector<std::string> positionalUtf8;
  bool help = false;
  bool overwrite = false;
  bool force = false;
};

// --overwrite and --force only for the commands that take them.
Invocation Parse(const Args& args, bool allowOverwrite, bool allowForce) {
  Invocation result;
  bool options = true;
  for (const auto& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      result.help = true;
    } else if (options && allowOverwrite && arg == "--overwrite") {
      result.overwrite = true;
    } else if (options && allowForce && arg == "--force") {
      result.force = true;
    } else if (options && arg.starts_with("--")) {
      throw UsageError("unknown option " + arg);
    } else {
      std::u16string text;
      if (!platform::TryUtf8ToUtf16(arg, text))
        throw UsageError("argument is not valid UTF-8: " + arg);
      result.positional.push_back(std::move(text));
      result.positionalUtf8.push_back(arg);
    }
  }
  return result;
}

void RequireCount(const Invocation& invocation, size_t count) {
  if (invocation.positional.size() != count)
    throw UsageError("expected " + std::to_string(count) + " arguments, got " +
                     std::to_string(invocation.positional.size()));
}

std::string ErrorText(uint32_t code) {
  return platform::Utf16ToUtf8(zut::SysErrorMessage(code));
}

// A file that must exist and be readable.
void LoadExisting(TZUTIniFile& ini, const std::string& fileUtf8) {
  ini.LoadFromFile(FileArgument(fileUtf8));
  if (ini.LastFileError() != 0)
    throw ToolError(fileUtf8 + ": " + ErrorText(ini.LastFileError()));
}

// A file to update: it may be missing (a missing folder fails at the save), but one that
// exists must be readable, and all it holds must survive the rewrite unless forced.
void LoadForUpdate(TZUTIniFile& ini, const std::string& fileUtf8, bool force) {
  ini.LoadFromFile(FileArgument(fileUtf8));
  uint32_t error = ini.LastFileError();
  if (error != 0 && error != platform::ErrorFileNotFound && error != platform::ErrorPathNotFound)
    throw ToolError(fileUtf8 + ": cannot read: " + ErrorText(error) + " (left unchanged)");
  RefuseLossyWrite(fileUtf8, "a rewrite would lose part of it", ini.LoadLosses(),
                   ini.LoadLosses().size(), force);
}

void Save(TZUTIniFile& ini, const std::string& fileUtf8) {
  TZUTTextEncoding before = ini.Encoding();
  if (!ini.UpdateFile())
    throw ToolError(fileUtf8 + ": cannot save: " + ErrorText(ini.LastFileError()));
  if (!(ini.Encoding() == before))
    std::fprintf(stderr, "setup-tool ini: %s: saved as %s, since %s cannot hold its text\n",
                 fileUtf8.c_str(),
                 platform::Utf16ToUtf8(zut::DescribeEncoding(ini.Encoding())).c_str(),
                 platform::Utf16ToUtf8(zut::DescribeEncoding(before)).c_str());
}

int Get(const Invocation& in) {
  RequireCount(in, 3);
  TZUTIniFile ini;
  LoadExisting(ini, in.positionalUtf8[0]);
  std::optional<std::u16string> value = ini.ReadString(in.positional[1], in.positional[2]);
  if (!value)
    return 1;
  PrintLine(*value);
  return 0;
}

int Set(const Invocation& in) {
  RequireCount(in, 4);
  TZUTIniFile ini;
  LoadForUpdate(ini, in.positionalUtf8[0], in.force);
  try {
    ini.WriteString(in.positional[1], in.positional[2], in.positional[3]);
  } catch (const EZUTIniException& e) {
    throw ToolError(in.positionalUtf8[0] + ": " + e.what());
  }
  Save(ini, in.positionalUtf8[0]);
  return 0;
}

int Dump(const Invocation& in) {
  RequireCount(in, 1);
  TZUTIniFile ini;
  LoadExisting(ini, in.positionalUtf8[0]);
  for (int i = 0; i < ini.SectionCount(); ++i) {
    if (i > 0)
      PrintLine(u"");
    PrintLine(u"[" + ini.SectionName(i) + u"]");
    for (const auto& entry : ini.Sections(i).Entries())
      PrintLine(entry.Text);
  }
  return 0;
}

int Merge(const Invocation& in) {
  RequireCount(in, 2);
  TZUTIniFile source;
  LoadExisting(source, in.positionalUtf8[1]);
  TZUTIniFile target;
  LoadForUpdate(target, in.positionalUtf8[0], in.force);
  try {
    target.Merge(source, in.overwrite);
  } catch (const EZUTIniException& e) {
    throw ToolError(in.positionalUtf8[1] + ": " + e.what());
  }
  Save(target, in.positionalUtf8[0]);
  return 0;
}

struct Subcommand {
  const char* name;
  const char* usage;
  int (*run)(const Invocation&);
};

const Subcommand subcommands[] = {
    {"get", usageGet, Get},
    {"set", usageSet, Set},
    {"dump", usageDump, Dump},
    {"merge", usageMerge, Merge},
};

} // namespace

int CmdIni(const Args& args) {
  if (args.empty())
    throw UsageError("missing subcommand (get, set, dump, merge)");
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(usageIni, stdout);
    return 0;
  }
  for (const auto& sub : subcommands) {
    if (args[0] != sub.name)
      continue;
    Invocation in = Parse(Args(args.begin() + 1, args.end()), sub.run == Merge,
                          sub.run == Set || sub.run == Merge);
    if (in.help) {
      std::fputs(sub.usage, stdout);
      return 0;
    }
    return sub.run(in);
  }
  throw UsageError("unknown subcommand '" + args[0] + "' (get, set, dump, merge)");
}

} // namespace setup_tool
