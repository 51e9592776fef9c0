// Folder operations that the install, update and uninstall actions share: carrying a folder
// over, taking a subtree off a removal list, and removing a folder.
//
// Class-level operations only, no state; callable from any thread.
#pragma once

#include <string_view>

class TZUTStringList;

class TSetupHelper {
public:
  TSetupHelper() = delete;

  // Copies every file and subfolder of source into target (folders created as needed,
  // existing files overwritten). Nothing happens when both name the same folder (ignoring
  // case). A failed copy raises EInstallerInstallError "Cannot copy "source" to "target"".
  // With deleteSource the source folder is then deleted with all its contents.
  static void CopyFolder(std::u16string_view source, std::u16string_view target, bool deleteSource);
  // Deletes, walking from the last entry to the first, every entry of list that begins with
  // prefix (ignoring case).
  static void ExcludeFromList(TZUTStringList& list, std::u16string_view prefix);
  // With onlyIfEmpty the folder goes only when it is empty; otherwise with all its files and
  // subfolders. Failures are ignored: what cannot be removed stays.
  static void RemoveFolder(std::u16string_view path, bool onlyIfEmpty);
};
