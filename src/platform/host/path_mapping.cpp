#include "platform/host/path_mapping.h"

#include "platform/errors.h"
#include "platform/host/machine.h"
#include "platform/text.h"

namespace platform::host {

// First cut: drive letters map to dosdevices/<letter>: as they are (no case-insensitive
// resolution yet), Linux paths pass through.
bool MapToHostPath(std::u16string_view path, std::string& hostPath) {
  if (path.substr(0, 4) == u"\\\\?\\")
    path.remove_prefix(4);
  if (!path.empty() && path[0] == u'/') {
    hostPath = Utf16ToUtf8(path);
    return true;
  }
  if (path.size() >= 2 && path[1] == u':' &&
      ((path[0] >= u'a' && path[0] <= u'z') || (path[0] >= u'A' && path[0] <= u'Z'))) {
    char drive = static_cast<char>(path[0] | 0x20);
    std::string rest = Utf16ToUtf8(path.substr(2));
    for (auto& c : rest)
      if (c == '\\')
        c = '/';
    hostPath = MachineRoot() + "/dosdevices/" + drive + ":" + rest;
    return true;
  }
  SetLastError(ErrorPathNotFound);
  return false;
}

bool MapToWindowsPath(std::string_view linuxPath, std::u16string& windowsPath) {
  if (linuxPath.empty() || linuxPath[0] != '/') {
    SetLastError(ErrorPathNotFound);
    return false;
  }
  windowsPath = u"Z:" + Utf8ToUtf16(linuxPath);
  for (auto& c : windowsPath)
    if (c == u'/')
      c = u'\\';
  return true;
}

} // namespace platform::host
