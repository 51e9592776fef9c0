// Windows path syntax, portable to every backend: the forms a path can take (drive, UNC,
// extended "\\?\" and device "\\.\" prefixes) and the full-path normalisation that
// GetFullPathName performs. No file system access happens here.
//
// All functions are pure and thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class PathRoot {
  Relative,      // "dir\file"
  DriveRelative, // "C:dir\file": relative to the current folder of drive C
  Rooted,        // "\dir\file": the root of the current drive
  Drive,         // "C:\dir\file"
  Unc,           // "\\server\share\dir\file"
  Device,        // "\\.\name\..." other than a drive
};

// A full path taken apart: the drive letter or the UNC server and share, and the components
// below that root. Only absolute forms (Drive, Unc, Device) come out of ParseFullPath.
struct WindowsPath {
  PathRoot root = PathRoot::Relative;
  char16_t drive = 0;    // upper-case letter for Drive
  std::u16string server; // Unc
  std::u16string share;  // Unc (may be empty for "\\server")
  std::u16string device; // Device: the name after "\\.\"
  std::vector<std::u16string> components;
  bool trailingSeparator = false;
};

bool IsPathSeparator(char16_t c);

// MAX_PATH, the terminating NUL included: a path of this many characters or more is too long
// for a file call unless it has the extended form. CreateDirectory keeps room for an 8.3 name
// below the new folder and stops 12 characters earlier.
inline constexpr size_t MaxPath = 260;
inline constexpr size_t MaxDirectoryPath = MaxPath - 12;

// Whether path begins with "\\?\": Windows passes such a path on as written, with no "/" made
// a separator, no "." or ".." resolved and no length limit below 32767 characters.
bool IsExtendedPath(std::u16string_view path);

// The form of a path as written ("/" counts as a separator, as Windows accepts it).
PathRoot ClassifyPath(std::u16string_view path);

// GetFullPathName: makes path absolute against currentFolder (a full path), turns "/" into
// "\", removes empty, "." and ".." components (".." at a root stays at the root), drops a
// single trailing point of inner components and trailing points and blanks of the last one.
// "\\?\" paths come back unchanged, as Windows does. False for an empty path.
bool GetFullWindowsPath(std::u16string_view path, std::u16string_view currentFolder,
                        std::u16string& full);

// Takes a full path apart; also accepts the extended forms "\\?\C:\..." and
// "\\?\UNC\server\share\...", whose components stay as written: a "." or ".." there is a name,
// which IsValidNameComponent refuses, so that no form of a path climbs above its root. False
// when the text is not a full path.
bool ParseFullPath(std::u16string_view full, WindowsPath& parsed);

// The text of a parsed path ("C:\a\b", "\\server\share\a").
std::u16string FormatWindowsPath(const WindowsPath& path);

// Whether name may be a component of a Windows path: not "." or "..", and none of the
// characters below 32 and < > : " | ? * / (a "/" stays in a name only in an extended path).
bool IsValidNameComponent(std::u16string_view name);

} // namespace platform
