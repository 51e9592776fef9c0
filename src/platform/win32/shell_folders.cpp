// Win32 backend of the special folders.
//   [x] GetSpecialFolderPath   SHGetFolderPathW (the CSIDL ids and flags are Windows' own)
//   [x] GetSystemDirectory     GetSystemWow64DirectoryW, GetSystemDirectoryW on a 32-bit system
#include "platform/shell_folders.h"

#include "platform/errors.h"
#include "platform/win32/win_support.h"

namespace platform {

bool GetSpecialFolderPath(int csidl, std::u16string& path) {
  wchar_t buffer[MAX_PATH] = {};
  HRESULT result = ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
  if (result == S_OK) {
    path = win32::FromWide(buffer);
    while (path.size() > 3 && path.back() == u'\\')
      path.pop_back();
    return true;
  }
  // S_FALSE: a folder the system knows, but which does not exist.
  if (result == S_FALSE)
    ::SetLastError(ErrorFileNotFound);
  else if (HRESULT_FACILITY(result) == FACILITY_WIN32)
    ::SetLastError(HRESULT_CODE(result));
  else
    ::SetLastError(ErrorInvalidParameter);
  return false;
}

std::u16string GetSystemDirectory() {
  std::u16string path;
  if (win32::FillBuffer(path, [](wchar_t* buffer, DWORD size) {
        return ::GetSystemWow64DirectoryW(buffer, size);
      }))
    return path;
  win32::FillBuffer(
      path, [](wchar_t* buffer, DWORD size) { return ::GetSystemDirectoryW(buffer, size); });
  return path;
}

} // namespace platform
