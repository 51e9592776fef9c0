// Folder operations shared by the product's actions.
#include "product/setup_helper.h"

#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/format.h"
#include "ZUT/Base/shell.h"
#include "ZUT/Base/string_list.h"
#include "ZUT/Base/strings.h"
#include "core/setup_errors.h"
#include "core/setup_users.h"
#include "platform/shell_folders.h"
#include "platform/windows_path.h"

void TSetupHelper::CopyFolder(std::u16string_view source, std::u16string_view target,
                              bool deleteSource) {
  if (zut::SameTextLocale(source, target))
    return;
  if (!zut::DirectoryCopy(source, target, u"", true))
    throw EInstallerInstallError(zut::Format(u"Cannot copy \"%s\" to \"%s\"",
                                             {std::u16string(source), std::u16string(target)}));
  if (deleteSource && !TSetupProtectedFolders().Protects(source))
    zut::DirectoryDelete(source, true);
}

void TSetupHelper::ExcludeFromList(TZUTStringList& list, std::u16string_view prefix) {
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (zut::StartsText(prefix, list[i]))
      list.Delete(i);
  }
}

void TSetupHelper::RemoveFolder(std::u16string_view path, bool onlyIfEmpty) {
  RemoveFolder(path, onlyIfEmpty, TSetupProtectedFolders());
}

void TSetupHelper::RemoveFolder(std::u16string_view path, bool onlyIfEmpty,
                                const TSetupProtectedFolders& protectedFolders) {
  // Clean-up: a folder that cannot go (in use, foreign files, no rights) simply stays.
  if (protectedFolders.Protects(path))
    return;
  if (onlyIfEmpty)
    zut::DirectoryRemove(path);
  else
    zut::DirectoryDelete(path, true);
}

namespace {

using namespace platform;

constexpr int SpecialFolders[] = {
    CsidlDesktop,
    CsidlPrograms,
    CsidlPersonal,
    CsidlStartMenu,
    CsidlCommonStartMenu,
    CsidlCommonPrograms,
    CsidlCommonDesktopDirectory,
    CsidlAppData,
    CsidlLocalAppData,
    CsidlCommonAppData,
    CsidlWindows,
    CsidlSystem,
    CsidlProgramFiles,
    CsidlProfile,
    CsidlSystemX86,
    CsidlProgramFilesX86,
};

} // namespace

TSetupProtectedFolders::TSetupProtectedFolders() {
  for (int id : SpecialFolders) {
    std::u16string path;
    if (!GetSpecialFolderPath(id | CsidlFlagDontVerify, path) || path.empty())
      continue;
    folders_.push_back(path);
    if (id == CsidlProgramFiles)
      folders_.push_back(zut::NativeProgramFilesFolder(path));
  }
  folders_.push_back(GetSystemDirectory());
  try {
    folders_.push_back(zut::GetTempFolder());
    // Each user's application-data folder lies in the user's profile, which it protects too.
    TSetupUsers::Populate([this](const std::u16string&, const std::u16string& appDataFolder) {
      folders_.push_back(appDataFolder);
    });
  } catch (const EOSError&) {
    // Without the users' folders nothing shows which folders are theirs: keep everything.
    complete_ = false;
  }
}

bool TSetupProtectedFolders::Protects(std::u16string_view folder) const {
  platform::WindowsPath parsed;
  if (!complete_ || !platform::ParseFullPath(folder, parsed) || parsed.components.empty())
    return true;
  for (const std::u16string& kept : folders_) {
    if (zut::IsPathInFolder(kept, folder, true))
      return true;
  }
  return false;
}
