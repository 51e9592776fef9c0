// Windows paths <-> Linux paths of the emulated machine. Host backend only.
//
// Windows -> Linux: a path is made full against the current folder (windows_path.h), then
//  - "X:\..." goes through the link dosdevices/x: of the machine (c: -> ../drive_c,
//    z: -> /); "\\?\X:\..." and "\\.\X:\..." likewise;
//  - "\\server\share\..." and "\\?\UNC\server\share\..." go through dosdevices/unc/server/share
//    when the machine has such a link (Wine's place for them);
//  - an absolute Linux path ("/..." with a single leading slash) is taken as it is, for the
//    tools' convenience.
// Every component below a drive resolves case-insensitively, as on Windows: an existing entry
// of exactly that name wins, else the first (in byte order) whose name matches ignoring case;
// a component that matches nothing keeps its name as given, for creation. ".." never climbs
// above the drive's root; an extended "\\?\" path is taken as written (no "/" separators, no
// "." or ".." resolved) and has no length limit. A machine that does not exist yet is created on
// first use.
//
// Thread-safe; reads the machine root and the current folder on every call.
#pragma once

#include "platform/errors.h"
#include "platform/windows_path.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::host {

// How long a Windows path without "\\?\" may be for a call, and what a longer one fails with:
// a path whose full form has `length` characters or more is refused, as the Win32 layer
// refuses it before the file system sees it. Linux paths have no limit.
struct PathLengthLimit {
  size_t length;
  uint32_t error;
};
// Most calls: MAX_PATH, failing with ERROR_PATH_NOT_FOUND (file_system.cpp has the table).
inline constexpr PathLengthLimit FileCallLimit{MaxPath, ErrorPathNotFound};
// For the tools, which show where any path lies.
inline constexpr PathLengthLimit NoLengthLimit{SIZE_MAX, ErrorSuccess};

// False with ErrorPathNotFound when the path cannot be mapped (unknown drive, no such network
// share, a device path, an empty path), ErrorInvalidName when a component holds a character
// that Windows forbids in names or, in an extended path, is "." or "..", and limit.error when
// the path is too long for limit.
bool MapToHostPath(std::u16string_view path, std::string& hostPath,
                   PathLengthLimit limit = FileCallLimit);

// The Windows path of a Linux path (absolute or relative to the process's folder): under the
// drive whose link target holds it (the deepest one), else "Z:\...". False with
// ErrorPathNotFound when no drive reaches it.
bool MapToWindowsPath(std::string_view linuxPath, std::u16string& windowsPath);

} // namespace platform::host
