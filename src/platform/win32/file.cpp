// Win32 backend of files.
//   [x] CreateFile      CreateFileW with the caller's access, share mode and disposition;
//                       long paths get the extended-length prefix
//   [x] ReadFile, WriteFile, SetFilePointer (SetFilePointerEx), GetFileSize (GetFileSizeEx),
//       SetEndOfFile, CloseHandle
#include "platform/file.h"

#include "platform/win32/win_support.h"

namespace platform {

using win32::ToHandle;

FileHandle CreateFile(std::u16string_view path, uint32_t access, uint32_t share,
                      CreationDisposition disposition) {
  HANDLE file = ::CreateFileW(win32::FilePath(path).c_str(), access, share, nullptr,
                              static_cast<DWORD>(disposition), FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? InvalidFileHandle : win32::FromHandle(file);
}

bool ReadFile(FileHandle file, void* buffer, uint32_t size, uint32_t& read) {
  DWORD done = 0;
  BOOL ok = ::ReadFile(ToHandle(file), buffer, size, &done, nullptr);
  read = done;
  return ok;
}

bool WriteFile(FileHandle file, const void* buffer, uint32_t size, uint32_t& written) {
  DWORD done = 0;
  BOOL ok = ::WriteFile(ToHandle(file), buffer, size, &done, nullptr);
  written = done;
  return ok;
}

bool SetFilePointer(FileHandle file, int64_t distance, SeekOrigin origin, int64_t* newPosition) {
  LARGE_INTEGER move;
  move.QuadPart = distance;
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(ToHandle(file), move, &position, static_cast<DWORD>(origin)))
    return false;
  if (newPosition)
    *newPosition = position.QuadPart;
  return true;
}

bool GetFileSize(FileHandle file, int64_t& size) {
  LARGE_INTEGER value{};
  if (!::GetFileSizeEx(ToHandle(file), &value))
    return false;
  size = value.QuadPart;
  return true;
}

bool SetEndOfFile(FileHandle file) {
  return ::SetEndOfFile(ToHandle(file));
}

bool CloseHandle(FileHandle file) {
  return ::CloseHandle(ToHandle(file));
}

} // namespace platform
