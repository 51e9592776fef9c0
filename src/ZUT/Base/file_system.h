// File-system utilities of the foundation library: path text helpers, long-path prefixing,
// name cleaning, files and folders, the temporary folder, the running executable, mask lists.
// Written once on the platform layer.
//
// Free functions without shared state; thread-safe as far as the file system is. Only
// GetTempFolder and GetTempFileName raise (EOSError); every other operation reports failure
// through its result and leaves the file system as far as it got.
#pragma once

#include "platform/windows_path.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TZUTStringList;

namespace zut {

// Path text. A folder path ends in "\"; a file path does not.
std::u16string IncludeTrailingDelimiter(std::u16string_view path); // "" stays ""
// Up to and including the last "\", "/" or ":"; empty when there is none.
std::u16string ExtractFolder(std::u16string_view path);
// After the last "\", "/" or ":".
std::u16string ExtractName(std::u16string_view path);
// The extension with its point: the last of blank, point, "\", "/", ":" must be a point, else
// empty. With doubleExt, a second extension in front is included when the character found
// before it is a point as well ("a.tar.gz" -> ".tar.gz").
std::u16string ExtractExt(std::u16string_view name, bool doubleExt = false);
// The name with its extension replaced, or extension appended when it has none.
std::u16string ChangeExt(std::u16string_view name, std::u16string_view extension,
                         bool doubleExt = false);

// A path whose full form has limit characters or more (MAX_PATH: 260) and that does not begin
// with "\\?\" in its extended form: the full path ("/" made "\", "." and ".." resolved) with
// "\\?\UNC\" for a network path, else "\\?\" in front. Shorter paths come back unchanged.
// Every file call of the foundation passes its paths through this; CreateDirectory with the
// lower limit MaxDirectoryPath (248).
std::u16string ExtendedLengthPath(std::u16string_view path, size_t limit = platform::MaxPath);

// The full path of a relative path (only when it contains ".\"), then the long form when it
// contains "~"; when the long form cannot be had but the file exists, its name as the folder
// lists it.
std::u16string ExpandLongPath(std::u16string_view path);

// One path component made valid: a double quote becomes an apostrophe; \ < > * : ? | / become
// replacement (dropped when it is 0); characters below 32 are dropped; then leading blanks go,
// trailing blanks and points go (never the first character), and the result is cut to 260.
std::u16string CleanFileName(std::u16string_view component, char16_t replacement = 0);
// Every component of a path cleaned (no replacement); the root (drive, or \\server\share)
// kept, an extended prefix dropped, empty components and components of dots only (".", "..",
// "...": nothing is left of them once trailing dots go) dropped, a final "\" kept when given.
std::u16string CleanPath(std::u16string_view path);

// The user's temporary folder with "\"; raises EOSError on failure.
std::u16string GetTempFolder();
// A new unique empty file in the temporary folder (the platform uses the first three
// characters of prefix); raises EOSError on failure.
std::u16string GetTempFileName(std::u16string_view prefix);
// The running program's file, and its folder with "\".
std::u16string GetExeFileName();
std::u16string GetExeFolder();

bool FileExists(std::u16string_view path);      // attributes readable and not a folder
bool DirectoryExists(std::u16string_view path); // attributes readable and a folder
// The attributes, or -1.
int32_t GetFileAttr(std::u16string_view path);
bool SetFileAttr(std::u16string_view path, uint32_t attributes);
// From the attribute data, else from a listing entry of the file, else 0.
int64_t FileSize(std::u16string_view path);

bool FileCopy(std::u16string_view source, std::u16string_view target, bool failIfExists);
// Copies the files of source (those in the mask list, all when it is empty) into target,
// creating target as needed and overwriting; subfolders too when recursive. False at the
// first failure, or when source is no folder. Links inside source are not copied, neither
// they nor what they point to (file_search.h).
bool DirectoryCopy(std::u16string_view source, std::u16string_view target,
                   std::u16string_view masks, bool recursive);
bool FileDelete(std::u16string_view path);
bool DirectoryRemove(std::u16string_view path); // empty folders only
// Deletes the files of the folder (and, when recursive, its subfolders the same way), then
// the folder; stops at the first failure. True when the folder itself was removed. A link,
// given or met inside, is removed as a link: what it points to is never touched.
bool DirectoryDelete(std::u16string_view path, bool recursive);
// Creates the folder and its missing parents; every error gives false.
bool ForceDirectories(std::u16string_view path);
bool ForceFileDirectories(std::u16string_view fileName);
// The platform's move without options: fails when newName exists.
bool FileRename(std::u16string_view oldName, std::u16string_view newName);

// Whether path names folder itself (with orSame) or something below it. Both must be full
// paths; they are compared component by component, ignoring case, after "." and ".." were
// resolved and points and blanks trimmed as Windows resolves them, so that no spelling of a
// path outside folder counts as inside. False when either is not a full path, or an extended
// one that holds a "." or ".." (which Windows does not resolve there).
bool IsPathInFolder(std::u16string_view path, std::u16string_view folder, bool orSame = false);

// Whether the mask list ("*.zip;*.exe;") holds "*" + extension + ";", ignoring case. A list
// shorter than three characters or an empty extension gives false.
bool IsExtInMaskList(std::u16string_view masks, std::u16string_view extension);
// Appends the full path of every file directly in folder whose extension is in masks; links
// to files are left out.
void EnumFiles(std::u16string_view folder, std::u16string_view masks, TZUTStringList& receiver);

} // namespace zut
