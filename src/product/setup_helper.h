// Folder operations that the install, update and uninstall actions share: carrying a folder
// over, taking a subtree off a removal list, and removing a folder; and the folders that no
// recursive delete of the product may take.
//
// Class-level operations only, no state; callable from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TSetupProtectedFolders;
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

// The folders of the system and its users that the product never removes, whatever folder
// it was installed into (an installation into "C:\" or into a profile folder must lose only
// its own files): drive and share roots, the Windows and system folders, the Program Files
// folders, every user's profile and application-data folder, the special folders the setup
// uses and the temporary folder. A folder is protected when it is one of these or holds one
// of them; a path that is not a full path is protected too, as nothing says what it names.
//
// Collected once, when the object is made.
class TSetupProtectedFolders {
public:
  TSetupProtectedFolders();

  bool Protects(std::u16string_view folder) const;

private:
  std::vector<std::u16string> folders_;
  // False when the users' folders could not be listed: then every folder is protected.
  bool complete_ = true;
};
