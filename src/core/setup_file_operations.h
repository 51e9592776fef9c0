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

// Copies file into folder (with "\") as a new file and schedules the copy for deletion at the
// next restart. Returns the copy's path. The copy never replaces anything: a file or link of
// that name already in the folder fails it (ErrorFileExists), so nothing planted there is
// written through. Raises as CopyOrRaise.
std::u16string CopyToFolder(std::u16string_view folder, std::u16string_view file);

// Copies source over target (with failIfExists, only to a target that does not exist yet);
// raises EOSError with the failure's code and source + " -> " + target. Long paths get their
// extended prefix.
void CopyOrRaise(std::u16string_view source, std::u16string_view target, bool failIfExists = false);

// Creates a new folder in parent (with "\") named prefix + a random number in hex and returns
// it with "\". Only a folder this call created is returned: a name taken by anything (a
// folder, a file, a link) is never reused, another name is tried instead. Raises EOSError
// when no folder can be created.
std::u16string CreateUniqueFolder(std::u16string_view parent, std::u16string_view prefix);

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
