// Special folders by CSIDL, as a 32-bit program on 64-bit Windows sees them.
//
// Thread-safe.
#pragma once

#include <string>

namespace platform {

enum : int {
  CsidlDesktop = 0x0000,
  CsidlPrograms = 0x0002,
  CsidlPersonal = 0x0005,
  CsidlStartMenu = 0x000B,
  CsidlCommonStartMenu = 0x0016,
  CsidlCommonPrograms = 0x0017,
  CsidlCommonDesktopDirectory = 0x0019,
  CsidlAppData = 0x001A,
  CsidlLocalAppData = 0x001C,
  CsidlCommonAppData = 0x0023,
  CsidlWindows = 0x0024,
  CsidlSystem = 0x0025,
  CsidlProgramFiles = 0x0026,
  CsidlProfile = 0x0028,
  CsidlSystemX86 = 0x0029,
  CsidlProgramFilesX86 = 0x002A,
  CsidlFlagDontVerify = 0x4000,
  CsidlFlagCreate = 0x8000,
};

// SHGetFolderPath: the folder's full path without a trailing backslash. Without
// CsidlFlagDontVerify the folder must exist (ErrorFileNotFound otherwise); CsidlFlagCreate
// creates it with its parents. An id this system does not know gives ErrorInvalidParameter.
bool GetSpecialFolderPath(int csidl, std::u16string& path);

// GetSystemDirectory as the 32-bit program reaches it: the folder of 32-bit system files
// ("C:\Windows\SysWOW64"), without a trailing backslash.
std::u16string GetSystemDirectory();

} // namespace platform
