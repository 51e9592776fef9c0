// setup-tool lng: checks the language files of a folder against English.
#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/string_list.h"
#include "ZUT/Base/strings.h"
#include "command.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/text.h"

#include <cstdio>

namespace setup_tool {
namespace {

const char* const usageLng =
    "usage: setup-tool lng check DIR\n"
    "\n"
    "Compares every language file (*.lng) in DIR with DIR's English.lng and prints, per file,\n"
    "the keys English has and the file lacks and the keys the file has and English lacks:\n"
    "  German.lng: missing [Common] bNext\n"
    "  German.lng: extra [PageSetup] lOld\n"
    "Sections and keys ignore case. The section \"File\" describes each file itself (name,\n"
    "language id, icon) and is not compared. Exit 1 when any file differs.\n";

void Load(TZUTIniFile& ini, std::u16string_view fileName) {
  ini.LoadFromFile(fileName);
  if (ini.LastFileError() != 0)
    throw ToolError(platform::Utf16ToUtf8(fileName) + ": " +
                    platform::Utf16ToUtf8(zut::SysErrorMessage(ini.LastFileError())));
}

// Prints "name: label [section] key" for every key of a's sections that b lacks.
int ReportKeysMissingIn(const TZUTIniFile& a, const TZUTIniFile& b, std::u16string_view name,
                        std::u16string_view label) {
  int count = 0;
  for (int i = 0; i < a.SectionCount(); ++i) {
    const std::u16string& section = a.SectionName(i);
    if (zut::SameTextLocale(section, u"File"))
      continue;
    TZUTStringList keys;
    a.ReadKeys(section, keys);
    keys.RemoveDuplicates();
    for (int k = 0; k < keys.Count(); ++k) {
      if (b.ValueExists(section, keys[k]))
        continue;
      PrintLine(std::u16string(name) + u": " + std::u16string(label) + u" [" + section + u"] " +
                keys[k]);
      ++count;
    }
  }
  return count;
}

// A name inside the folder; a Linux folder (which the platform takes as it is) joins with "/".
std::u16string Join(std::u16string_view folder, std::u16string_view name) {
  std::u16string result(folder);
  if (!result.empty() && result.back() != u'\\' && result.back() != u'/')
    result += result.front() == u'/' ? u'/' : u'\\';
  return result + std::u16string(name);
}

// The names of the folder's "*.lng" files in natural order.
TZUTStringList ListLanguageFiles(std::u16string_view folder, const std::string& folderUtf8) {
  if (!zut::DirectoryExists(folder))
    throw ToolError(folderUtf8 + ": not a folder");
  TZUTStringList files;
  platform::FindData data;
  platform::FindHandle find =
      platform::FindFirstFile(zut::ExtendedLengthPath(Join(folder, u"*.lng")), data);
  if (find == platform::InvalidFindHandle)
    return files;
  do {
    if (!(data.attributes & platform::FileAttributeDirectory) &&
        zut::SameTextLocale(zut::ExtractExt(data.fileName), u".lng"))
      files.Add(data.fileName);
  } while (platform::FindNextFile(find, data));
  platform::FindClose(find);
  files.CustomSort(zut::CompareNatural);
  return files;
}

int Check(const std::string& folderUtf8) {
  const std::u16string folder = FileArgument(folderUtf8);
  const TZUTStringList files = ListLanguageFiles(folder, folderUtf8);
  const int english = files.IndexOf(u"English.lng");
  if (english < 0)
    throw ToolError(folderUtf8 + ": no English.lng to compare with");

  TZUTIniFile base;
  Load(base, Join(folder, files[english]));
  int differing = 0;
  for (int i = 0; i < files.Count(); ++i) {
    if (i == english)
      continue;
    TZUTIniFile other;
    Load(other, Join(folder, files[i]));
    const int missing = ReportKeysMissingIn(base, other, files[i], u"missing");
    const int extra = ReportKeysMissingIn(other, base, files[i], u"extra");
    if (missing + extra > 0)
      ++differing;
  }
  return differing > 0 ? 1 : 0;
}

} // namespace

int CmdLng(const Args& args) {
  if (args.empty())
    throw UsageError("missing subcommand (check)");
  if (IsHelp(args)) {
    std::fputs(usageLng, stdout);
    return 0;
  }
  if (args[0] != "check")
    throw UsageError("unknown subcommand '" + args[0] + "' (check)");
  if (args.size() != 2)
    throw UsageError("expected 1 argument (DIR), got " + std::to_string(args.size() - 1));
  return Check(args[1]);
}

} // namespace setup_tool
