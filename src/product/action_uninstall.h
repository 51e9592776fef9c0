// The uninstall steps: undoing the system integration (context-menu libraries, shortcuts, the
// integration program's registrations and the uninstall registration), then deleting the
// recorded files, the folders they leave empty and, on request, the backups and the users'
// profiles.
//
// Run on the setup thread.
#pragma once

#include "ZUT/Base/string_list.h"
#include "core/setup_action.h"
#include "core/setup_product_info.h"
#include "product/update_tasks.h"

class TSetupActionUninstallIntegration : public TSetupAction {
public:
  // Tasks: remove the shell menu, the shortcuts and the registrations, in this order.
  TSetupActionUninstallIntegration();
  void Execute() override;

  TSetupUpdateTaskList Tasks;
};

// A folder list entry's object: how the folder goes.
enum : uintptr_t {
  ufRemoveIfEmpty = 0,
  ufRemoveWithContents = 1,
};

class TSetupActionUninstallFiles : public TSetupAction {
public:
  void Execute() override;

  // The recorded files as full paths below DestPath, without duplicates (ignoring case, the
  // first kept). Entries that do not name a path below DestPath are left out. Raises
  // "Cannot locate "Uninstall.ini" file in setup archive" when there is no record.
  static TZUTStringList CreateFileList();
  // The folders to remove, each with its ufRemove* flag: every subfolder of DestPath, each
  // after its own subfolders, to go when empty; then "!Backup\" with its contents when
  // "RemoveBackups"; then PrepareContent's folders when "RemoveContent"; then DestPath, to go
  // when empty. Protected folders
  // (TSetupProtectedFolders) below DestPath are neither listed nor searched. When DestPath is
  // itself protected, only the folders of the recorded files are listed (which needs the
  // record, and raises as CreateFileList without one).
  static TZUTStringList CreateDirsList();
  // The users' data: DestPath itself with "RemoveBackups", else its "Profile\" folder; and,
  // for an installation with per-user profiles, every user's profile folder of this version.
  static void PrepareContent(TZUTStringList& folders);

  // "Common" settings, with their defaults ("RemoveBackups" is on for an automatic run).
  static bool RemoveBackups();
  static bool RemoveContent();
};

inline const TSetupActionClass SetupActionUninstallIntegrationClass{
    u"TSetupActionUninstallIntegration", NewSetupAction<TSetupActionUninstallIntegration>};
inline const TSetupActionClass SetupActionUninstallFilesClass{
    u"TSetupActionUninstallFiles", NewSetupAction<TSetupActionUninstallFiles>};
