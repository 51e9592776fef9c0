// Windows paths <-> Linux paths of the emulated machine. Host backend only.
#pragma once

#include <string>
#include <string_view>

namespace platform::host {

// Maps a Windows path (drive letter through the machine's dosdevices, \\?\ prefix) or an
// absolute Linux path to the Linux path to open. False with ErrorPathNotFound when the path
// cannot be mapped.
bool MapToHostPath(std::u16string_view path, std::string& hostPath);

// The Windows path of a Linux path: under Z:\ for now.
bool MapToWindowsPath(std::string_view linuxPath, std::u16string& windowsPath);

} // namespace platform::host
