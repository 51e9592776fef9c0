// Folder operations that the install, update and uninstall actions share: carrying a folder
// over, taking a subtree off a removal list, and removing a folder; and the folders that no
// recursive delete of the product may take.
//
// Class-level operations only, no state; callable from any thread.
#pragma once

#include "core/setup_protected_folders.h"

#include <string>
#include <string_view>
#include <vector>

class TZUTStringList;

class TSetupHelper {
public:
  TSetupHelper() = delete;

  // Copies every file and subfolder of source into target (folders created as needed,
  // existing files overwritten). Nothing happens when both name the same folder (ignoring
  // case). A failed copy raises EInstallerInstallError "Cannot copy "source" to "target"".
  // With deleteSource the source folder is then deleted with all its contents, unless it is
  // a protected folder (TSetupProtectedFolders), which keeps what it holds.
  static void CopyFolder(std::u16string_view source, std::u16string_view target, bool deleteSource);
  // Deletes, walking from the last entry to the first, every entry of list that begins with
  // prefix (ignoring case).
  static void ExcludeFromList(TZUTStringList& list, std::u16string_view prefix);
  // With onlyIfEmpty the folder goes only when it is empty; otherwise with all its files and
  // subfolders. A protected folder (TSetupProtectedFolders) is left as it is. Failures are
  // ignored: what cannot be removed stays.
  static void RemoveFolder(std::u16string_view path, bool onlyIfEmpty);
  // The same against folders collected once by the caller: collecting them reads the
  // registry, too slow to repeat for every folder of a large installation.
  static void RemoveFolder(std::u16string_view path, bool onlyIfEmpty,
                           const TSetupProtectedFolders& protectedFolders);
};
