// Windows path syntax, portable to every backend: the forms a path can take (drive, UNC,
// extended "\\?\" and device "\\.\" prefixes) and the full-path normalisation that
// GetFullPathName performs. No file system access happens here.
//
// All functions are pure and thread-safe.
#pragma once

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

// The form of a path as written ("/" counts as a separator, as Windows accepts it).
PathRoot ClassifyPath(std::u16string_view path);

// GetFullPathName: makes path absolute against currentFolder (a full path), turns "/" into
// "\", removes empty, "." and ".." components (".." at a root stays at the root), drops a
// single trailing point of inner components and trailing points and blanks of the last one.
// "\\?\" paths come back unchanged, as Windows does. False for an empty path.
bool GetFullWindowsPath(std::u16string_view path, std::u16string_view currentFolder,
                        std::u16string& full);

// Takes a full path apart; also accepts the extended forms "\\?\C:\..." and
// "\\?\UNC\server\share\..." (whose components are cleaned of "." and ".." as well, so that no
// form of a path climbs above its root). False when the text is not a full path.
bool ParseFullPath(std::u16string_view full, WindowsPath& parsed);

// The text of a parsed path ("C:\a\b", "\\server\share\a").
std::u16string FormatWindowsPath(const WindowsPath& path);

// Characters that no component of a Windows path may hold: below 32 and < > : " | ? *.
bool IsValidNameComponent(std::u16string_view name);

} // namespace platform
