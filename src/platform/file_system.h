// The file system beyond open files (file.h): attributes, listing, copy, move, delete,
// folders, the temporary folder and temporary file names, full and long path names, the
// current folder. Windows semantics and Windows error codes on every backend.
//
// Paths are Windows paths; the host backend also takes absolute Linux paths as they are.
// Every call is thread-safe and reports failure through its result and the last-error code
// (platform/errors.h). Deleting, moving or replacing a file that a handle holds without
// FileShareDelete fails with ErrorSharingViolation, in this and in other processes.
//
// Links (symbolic links and junctions; on the host backend a Linux symbolic link) are
// reparse points. The attribute calls and the listing describe a link itself, never what it
// points to: FileAttributeReparsePoint, plus FileAttributeDirectory when it stands for a
// folder. DeleteFile removes a link to a file and RemoveDirectory a link to a folder; both
// remove the link only. Opening a file, CopyFile's source and a link met in the middle of a
// path are followed, as on Windows.
// "Move at the next restart" is in pending_operations.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum : uint32_t {
  FileAttributeReadOnly = 0x01,
  FileAttributeHidden = 0x02,
  FileAttributeSystem = 0x04,
  FileAttributeDirectory = 0x10,
  FileAttributeArchive = 0x20,
  FileAttributeNormal = 0x80,
  FileAttributeReparsePoint = 0x400,
};
inline constexpr uint32_t InvalidFileAttributes = 0xFFFFFFFFu;

// Times are FILETIMEs: 100-nanosecond intervals since 1601-01-01 UTC.
struct FileAttributeData {
  uint32_t attributes = 0;
  uint64_t creationTime = 0;
  uint64_t lastAccessTime = 0;
  uint64_t lastWriteTime = 0;
  uint64_t size = 0; // 0 for folders and links
};

struct FindData : FileAttributeData {
  std::u16string fileName;
  std::u16string alternateFileName; // the 8.3 name; empty, as with 8.3 names switched off
};

using FindHandle = intptr_t;
inline constexpr FindHandle InvalidFindHandle = -1;

// InvalidFileAttributes on failure. A file without other attributes reports Normal.
uint32_t GetFileAttributes(std::u16string_view path);
bool GetFileAttributesEx(std::u16string_view path, FileAttributeData& data);
// Sets read-only, hidden, system and archive (Normal alone means none); other bits are ignored.
// On a link, the link's own attributes: the file it points to keeps its own.
bool SetFileAttributes(std::u16string_view path, uint32_t attributes);

// Lists the folder part of pattern, matching its last component ("*" any run, "?" one
// character, "*.*" everything) ignoring case. Entries come in the order of their upper-cased
// names, as NTFS lists them, with "." and ".." first below a drive root. No match gives
// ErrorFileNotFound, a missing folder ErrorPathNotFound, the end ErrorNoMoreFiles.
FindHandle FindFirstFile(std::u16string_view pattern, FindData& data);
bool FindNextFile(FindHandle find, FindData& data);
bool FindClose(FindHandle find);

// Copies data, attributes (plus archive) and the last write time. failIfExists: an existing
// target gives ErrorFileExists. A partial target is removed when the copy fails.
bool CopyFile(std::u16string_view source, std::u16string_view target, bool failIfExists);

enum : uint32_t {
  MoveFileReplaceExisting = 0x1,
  MoveFileCopyAllowed = 0x2, // a file may move to another volume by copy and delete
};
// Renames a file or folder. An existing target gives ErrorAlreadyExists unless
// MoveFileReplaceExisting (files only; a read-only target gives ErrorAccessDenied). A move
// that changes only the case of the name renames in place.
bool MoveFileEx(std::u16string_view source, std::u16string_view target, uint32_t flags);
inline bool MoveFile(std::u16string_view source, std::u16string_view target) {
  return MoveFileEx(source, target, MoveFileCopyAllowed);
}

// ErrorAccessDenied for a folder, a link to a folder or a read-only file.
bool DeleteFile(std::u16string_view path);
// ErrorAlreadyExists when the path exists, ErrorPathNotFound when its parent is missing.
bool CreateDirectory(std::u16string_view path);
// ErrorDirNotEmpty (145) for a folder with entries, ErrorDirectory for a file or a link to a
// file, ErrorAccessDenied for a read-only folder. A link to a folder goes whatever the folder
// it points to holds.
bool RemoveDirectory(std::u16string_view path);

// The user's temporary folder, with a trailing backslash.
std::u16string GetTempPath();
// Windows' GetTempFileName: folder + the first three characters of prefix + the number in
// upper-case hex + ".tmp". unique 0: picks an unused number and creates the file empty;
// otherwise only builds the name. Returns the number, or 0 on failure (ErrorDirectory when the
// folder does not exist, ErrorFileExists when every number is taken).
uint32_t GetTempFileName(std::u16string_view folder, std::u16string_view prefix, uint32_t unique,
                         std::u16string& fileName);

// GetFullPathName: the full path against the current folder (windows_path.h); no access to the
// file system. False with ErrorInvalidName for an empty path.
bool GetFullPathName(std::u16string_view path, std::u16string& fullPath);
// GetLongPathName: the path with long names, which the emulated machine always has; fails as
// GetFileAttributes does when the path does not exist.
bool GetLongPathName(std::u16string_view path, std::u16string& longPath);

// The process's current folder (a full path, no trailing backslash except at a drive root).
std::u16string GetCurrentDirectory();
// Fails unless path names an existing folder.
bool SetCurrentDirectory(std::u16string_view path);

} // namespace platform
