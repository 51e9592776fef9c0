// File operations of the setup core that tolerate files in use: copies that schedule their
// own removal at the next restart, a delete that moves a held file out of the way, and the
// recursive file search with an excluded folder.
//
// Free functions and a search class without shared state; callable from any thread.
#pragma once

#include "ZUT/Base/file_search.h"

#include <string>
#include <string_view>

class TZUTStringList;

// Whether the running executable is the installed uninstaller: its file name is
// "Uninstall.exe" (ignoring case).
bool IsUninstaller();

// Copies file into folder (with "\") over any file of that name, whose attributes are cleared
// first, and schedules the copy for deletion at the next restart. Returns the copy's path.
// Raises as CopyOrRaise.
std::u16string CopyToFolder(std::u16string_view folder, std::u16string_view file);

// Copies source over target; raises EOSError with the failure's code and source + " -> " +
// target. Long paths get their extended prefix.
void CopyOrRaise(std::u16string_view source, std::u16string_view target);

// Deletes file when it exists (clearing its attributes first). A file that cannot be deleted
// (held open by another program) is moved to a new "del*.tmp" name in the temporary folder
// and scheduled for deletion at the next restart, so that its folder is free at once. Never
// raises: a file that can be neither deleted nor moved stays where it is.
void ForceDelete(std::u16string_view file);

// Schedules file for deletion at the next restart. False when it cannot be scheduled.
bool DeleteOnReboot(std::u16string_view file);

// The recursive search of FindFiles: every folder whose full path begins with the excluded
// prefix (ignoring case) is skipped with all it holds.
class TFileSearchHelper {
public:
  TFileSearchHelper(TZUTStringList& receiver, std::u16string_view excludedPrefix);
  void Execute(std::u16string_view folder);

private:
  TZUTSearch search_;
  std::u16string excludedPrefix_;
};

// Adds the full path of every file below folder to list: a folder's files first, in the
// order the system lists them, then its subfolders in natural order. An empty prefix excludes
// nothing.
void FindFiles(std::u16string_view folder, std::u16string_view excludedPrefix,
               TZUTStringList& list);
