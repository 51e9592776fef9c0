// The update tasks: removing an older version's context-menu libraries, registrations,
// shortcuts and integration, and carrying a user's profile over to the new version.
#include "product/update_tasks.h"

#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/shell.h"
#include "ZUT/Base/string_list.h"
#include "ZUT/Base/strings.h"
#include "core/setup.h"
#include "core/setup_active_x.h"
#include "core/setup_app_repo.h"
#include "core/setup_file_operations.h"
#include "core/setup_relaunch.h"
#include "platform/shell_folders.h"
#include "product/profiles.h"
#include "product/setup_helper.h"

#include <initializer_list>

namespace {

// Version 3 used its own names for registrations, shortcuts, configuration and profile files.
constexpr int32_t FirstVersion4 = 4000;
// Skins of the old format that later versions no longer read.
constexpr int32_t FirstVersionWithoutOldSkins = 4500;
constexpr int32_t FirstVersionWithoutAlbumArts = 4600;
constexpr int32_t FirstVersionWithCustomAlbumArts = 5020;

const std::u16string& DestPath() {
  return SetupInstance->DestPath();
}

int32_t InstalledVersion() {
  return TSetupPersistent::ProductInfo().GetInstalledVersion();
}

// Renames folder + oldName to folder + newName when the old file exists. A failed move (the
// new name is taken, the file is held) raises the system error with both paths.
void RenameFile(std::u16string_view folder, std::u16string_view oldName,
                std::u16string_view newName) {
  const std::u16string oldPath = std::u16string(folder) + std::u16string(oldName);
  if (!zut::FileExists(oldPath))
    return;
  const std::u16string newPath = std::u16string(folder) + std::u16string(newName);
  if (!zut::FileRename(oldPath, newPath))
    RaiseLastOSError(u"\r\n" + oldPath + u" -> " + newPath);
}

// Appends path to the removal list when it is an existing file.
void QueueFile(TZUTStringList& removalList, const std::u16string& path) {
  if (zut::FileExists(path))
    removalList.Add(path);
}

} // namespace

void TSetupUpdateTaskRemoveShellMenu::Execute(TZUTStringList* /*removalList*/) {
  for (std::u16string_view name : {u"kova_menu32.dll", u"kova_menu64.dll"}) {
    const std::u16string library = DestPath() + u"System\\" + std::u16string(name);
    if (!zut::FileExists(library))
      continue;
    // The library must leave the shell's registration before it goes; one that cannot be
    // loaded into this process (the 64-bit one) is deleted all the same.
    TSetupActiveX::Unregister(library);
    ForceDelete(library);
  }
}

void TSetupUpdateTaskRemoveUninstallInfo::Execute(TZUTStringList* /*removalList*/) {
  for (std::u16string_view name : {u"KOVA3", u"KOVA"}) {
    std::u16string folder;
    // A registration of another installation belongs to that copy and stays.
    if (TSetupAppRepo::Find(name, folder) && zut::StartsText(DestPath(), folder))
      TSetupAppRepo::Unregister(name);
  }
}

void TSetupUpdateTaskRemoveShortcuts::Execute(TZUTStringList* /*removalList*/) {
  RemoveShortcuts(u"KOVA");
  if (InstalledVersion() < FirstVersion4)
    RemoveShortcuts(u"KOVA3");
}

void TSetupUpdateTaskRemoveShortcuts::RemoveShortcuts(std::u16string_view name) {
  if (name.empty())
    return;
  // A special folder the system cannot give is skipped: the foundation's usual stand-in, the
  // temporary folder, holds no shortcuts and nothing there may be deleted by this name.
  for (int folderId : {platform::CsidlDesktop, platform::CsidlCommonDesktopDirectory}) {
    const std::u16string folder = zut::FindSpecialFolder(folderId);
    if (!folder.empty())
      ForceDelete(folder + std::u16string(name) + u".lnk");
  }
  for (int folderId :
       {platform::CsidlStartMenu, platform::CsidlCommonPrograms, platform::CsidlCommonStartMenu}) {
    const std::u16string folder = zut::FindSpecialFolder(folderId);
    if (!folder.empty())
      zut::DirectoryDelete(folder + std::u16string(name) + u"\\", true);
  }
}

void TSetupUpdateTaskRemoveFromRegistry::Execute(TZUTStringList* /*removalList*/) {
  // The program's path is quoted: unquoted, a path with blanks ("C:\Program Files (x86)\...")
  // lets the system try "C:\Program.exe" and the like first. Whether the program exists,
  // starts or succeeds does not matter: the registration goes either way.
  ExecuteAndWait(u"\"" + DestPath() + u"Elevator.exe\" /REG=U");
  TSetupAppRepo::Unregister(ProductInfo().GetName());
}

void TSetupUpdateTaskUpdateConfigs::Execute(TZUTStringList* removalList) {
  if (!removalList)
    throw EInvalidOperation(u"TSetupUpdateTaskUpdateConfigs needs the removal list");
  const std::u16string& target = Profile.TargetPath;
  TSetupHelper::CopyFolder(Profile.SourcePath, target, false);
  // The new profile stays; the old folder's files, queued by the backup when it differs, go.
  TSetupHelper::ExcludeFromList(*removalList, target);

  const int32_t installed = InstalledVersion();
  if (installed < FirstVersion4) {
    RenameFile(DestPath(), u"KOVA3.ini", u"KOVA.ini");
    RenameFile(target, u"KOVA3-cat.db", u"KOVA-cat.db");
    RenameFile(target, u"kova3_menu.ini", u"KOVA-ContextMenu.ini");
    RenameFile(target, u"KOVA3.ini", u"KOVA.ini");
    RenameFile(target, u"KOVA3ac.ini", u"KOVAac.ini");
    RenameFile(target, u"KOVA3ate.ini", u"KOVAate.ini");
    for (std::u16string_view name :
         {u"KOVA3-SkinLayout.ini", u"KOVA3.bak", u"KOVA3ac.bak", u"KOVA3ate.bak"})
      QueueFile(*removalList, target + std::u16string(name));
  }
  if (installed < FirstVersionWithoutOldSkins) {
    for (std::u16string_view name : {u"Classic", u"Compact"})
      QueueFile(*removalList, DestPath() + u"Skins\\" + std::u16string(name) + u".vsk4");
  }
  if (installed < FirstVersionWithoutAlbumArts)
    QueueFile(*removalList, target + u"AlbumArts.db");
  if (installed < FirstVersionWithCustomAlbumArts) {
    // Errors ignored on purpose: the album-art files are not worth ending an update for; a
    // failure leaves them where and as they are.
    try {
      QueueFile(*removalList, target + u"AlbumArtCache.db");
      RenameFile(target, u"AlbumArtsForURLs.db", u"AlbumArts.Custom.db");
    } catch (const Exception&) {
    }
  }
}
