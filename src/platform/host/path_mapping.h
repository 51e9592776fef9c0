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
// above the drive's root. A machine that does not exist yet is created on first use.
//
// Thread-safe; reads the machine root and the current folder on every call.
#pragma once

#include <string>
#include <string_view>

namespace platform::host {

// False with ErrorPathNotFound when the path cannot be mapped (unknown drive, no such network
// share, a device path, an empty path), ErrorInvalidName when a component holds a character
// that Windows forbids in names.
bool MapToHostPath(std::u16string_view path, std::string& hostPath);

// The Windows path of a Linux path (absolute or relative to the process's folder): under the
// drive whose link target holds it (the deepest one), else "Z:\...". False with
// ErrorPathNotFound when no drive reaches it.
bool MapToWindowsPath(std::string_view linuxPath, std::u16string& windowsPath);

} // namespace platform::host
