// Host backend of the special folders: the folders of a Windows 10 x64 machine with the user
// of host.ini, as a 32-bit program sees them.
#include "platform/shell_folders.h"

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/host/host_config.h"
#include "platform/text.h"

namespace platform {
namespace {

bool FolderOf(int id, std::u16string& path) {
  const std::u16string profile = u"C:\\Users\\" + Utf8ToUtf16(host::LoadHostConfig().user);
  const std::u16string userStart = profile + u"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu";
  const std::u16string commonStart = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu";
  switch (id) {
  case CsidlDesktop:
    path = profile + u"\\Desktop";
    return true;
  case CsidlPrograms:
    path = userStart + u"\\Programs";
    return true;
  case CsidlPersonal:
    path = profile + u"\\Documents";
    return true;
  case CsidlStartMenu:
    path = userStart;
    return true;
  case CsidlCommonStartMenu:
    path = commonStart;
    return true;
  case CsidlCommonPrograms:
    path = commonStart + u"\\Programs";
    return true;
  case CsidlCommonDesktopDirectory:
    path = u"C:\\Users\\Public\\Desktop";
    return true;
  case CsidlAppData:
    path = profile + u"\\AppData\\Roaming";
    return true;
  case CsidlLocalAppData:
    path = profile + u"\\AppData\\Local";
    return true;
  case CsidlCommonAppData:
    path = u"C:\\ProgramData";
    return true;
  case CsidlWindows:
    path = u"C:\\Windows";
    return true;
  case CsidlSystem:
  case CsidlSystemX86:
    path = GetSystemDirectory();
    return true;
  // A 32-bit program gets the x86 program files for both ids.
  case CsidlProgramFiles:
  case CsidlProgramFilesX86:
    path = u"C:\\Program Files (x86)";
    return true;
  case CsidlProfile:
    path = profile;
    return true;
  default:
    return false;
  }
}

bool CreateWithParents(const std::u16string& path) {
  if (CreateDirectory(path) || GetLastError() == ErrorAlreadyExists)
    return true;
  if (GetLastError() != ErrorPathNotFound)
    return false;
  size_t cut = path.find_last_of(u'\\');
  if (cut == std::u16string::npos || cut < 3 || !CreateWithParents(path.substr(0, cut)))
    return false;
  return CreateDirectory(path) || GetLastError() == ErrorAlreadyExists;
}

} // namespace

bool GetSpecialFolderPath(int csidl, std::u16string& path) {
  std::u16string folder;
  if (!FolderOf(csidl & 0xFF, folder)) {
    SetLastError(ErrorInvalidParameter);
    return false;
  }
  if (csidl & CsidlFlagCreate) {
    if (!CreateWithParents(folder))
      return false;
  } else if (!(csidl & CsidlFlagDontVerify)) {
    uint32_t attributes = GetFileAttributes(folder);
    if (attributes == InvalidFileAttributes || !(attributes & FileAttributeDirectory)) {
      SetLastError(ErrorFileNotFound);
      return false;
    }
  }
  path = folder;
  return true;
}

std::u16string GetSystemDirectory() {
  return u"C:\\Windows\\SysWOW64";
}

} // namespace platform
