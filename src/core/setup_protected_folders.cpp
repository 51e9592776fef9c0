// The system's and the users' folders that the setup keeps its hands off.
#include "core/setup_protected_folders.h"

#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/shell.h"
#include "ZUT/Base/strings.h"
#include "core/setup_users.h"
#include "platform/shell_folders.h"
#include "platform/system.h"
#include "platform/windows_path.h"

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
    // On 64-bit Windows this 32-bit program's system folder is "SysWOW64"; the native one,
    // "System32", is the system's all the same.
    if (id == CsidlWindows)
      folders_.push_back(zut::IncludeTrailingDelimiter(path) + u"System32");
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
