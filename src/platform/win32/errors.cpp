// Win32 backend of the error service.
//   [x] GetLastError / SetLastError   the thread's own Win32 last-error value
//   [x] SysErrorMessage               FormatMessageW from the system's message table
#include "platform/errors.h"

#include "platform/win32/win_support.h"

#include <cstdio>

namespace platform {

// Every code above the platform compares is the system's own: a refused elevation, for one,
// must reach the setup as the ERROR_CANCELLED that ShellExecuteExW sets. (MinGW's headers
// have no ERROR_ELEVATION_REQUIRED, 740.)
static_assert(ErrorSuccess == ERROR_SUCCESS);
static_assert(ErrorInvalidFunction == ERROR_INVALID_FUNCTION);
static_assert(ErrorFileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(ErrorPathNotFound == ERROR_PATH_NOT_FOUND);
static_assert(ErrorTooManyOpenFiles == ERROR_TOO_MANY_OPEN_FILES);
static_assert(ErrorAccessDenied == ERROR_ACCESS_DENIED);
static_assert(ErrorInvalidHandle == ERROR_INVALID_HANDLE);
static_assert(ErrorNotEnoughMemory == ERROR_NOT_ENOUGH_MEMORY);
static_assert(ErrorInvalidDrive == ERROR_INVALID_DRIVE);
static_assert(ErrorCurrentDirectory == ERROR_CURRENT_DIRECTORY);
static_assert(ErrorNotSameDevice == ERROR_NOT_SAME_DEVICE);
static_assert(ErrorNoMoreFiles == ERROR_NO_MORE_FILES);
static_assert(ErrorWriteProtect == ERROR_WRITE_PROTECT);
static_assert(ErrorSharingViolation == ERROR_SHARING_VIOLATION);
static_assert(ErrorLockViolation == ERROR_LOCK_VIOLATION);
static_assert(ErrorHandleEof == ERROR_HANDLE_EOF);
static_assert(ErrorNotSupported == ERROR_NOT_SUPPORTED);
static_assert(ErrorFileExists == ERROR_FILE_EXISTS);
static_assert(ErrorInvalidParameter == ERROR_INVALID_PARAMETER);
static_assert(ErrorBrokenPipe == ERROR_BROKEN_PIPE);
static_assert(ErrorDiskFull == ERROR_DISK_FULL);
static_assert(ErrorInsufficientBuffer == ERROR_INSUFFICIENT_BUFFER);
static_assert(ErrorInvalidName == ERROR_INVALID_NAME);
static_assert(ErrorModNotFound == ERROR_MOD_NOT_FOUND);
static_assert(ErrorProcNotFound == ERROR_PROC_NOT_FOUND);
static_assert(ErrorDirNotEmpty == ERROR_DIR_NOT_EMPTY);
static_assert(ErrorBadPathname == ERROR_BAD_PATHNAME);
static_assert(ErrorAlreadyExists == ERROR_ALREADY_EXISTS);
static_assert(ErrorFilenameExcedRange == ERROR_FILENAME_EXCED_RANGE);
static_assert(ErrorMoreData == ERROR_MORE_DATA);
static_assert(ErrorNoMoreItems == ERROR_NO_MORE_ITEMS);
static_assert(ErrorDirectory == ERROR_DIRECTORY);
static_assert(ErrorInvalidWindowHandle == ERROR_INVALID_WINDOW_HANDLE);
static_assert(ErrorCancelled == ERROR_CANCELLED);
static_assert(ErrorFileCorrupt == ERROR_FILE_CORRUPT);
static_assert(ErrorRegistryCorrupt == ERROR_REGISTRY_CORRUPT);
static_assert(ErrorKeyDeleted == ERROR_KEY_DELETED);
static_assert(ErrorUnsupportedType == ERROR_UNSUPPORTED_TYPE);
static_assert(ErrorBadFormat == ERROR_BAD_FORMAT);
static_assert(ErrorTimeout == ERROR_TIMEOUT);
static_assert(ErrorBadExeFormat == ERROR_BAD_EXE_FORMAT);
static_assert(ErrorMessageSyncOnly == ERROR_MESSAGE_SYNC_ONLY);
static_assert(ErrorResourceDataNotFound == ERROR_RESOURCE_DATA_NOT_FOUND);
static_assert(ErrorResourceTypeNotFound == ERROR_RESOURCE_TYPE_NOT_FOUND);
static_assert(ErrorResourceNameNotFound == ERROR_RESOURCE_NAME_NOT_FOUND);

uint32_t GetLastError() {
  return ::GetLastError();
}

void SetLastError(uint32_t code) {
  ::SetLastError(code);
}

std::u16string SysErrorMessage(uint32_t code) {
  wchar_t* text = nullptr;
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) {
    // No English table installed: the user's language is the next best text.
    length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                  FORMAT_MESSAGE_IGNORE_INSERTS,
                              nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  }
  if (length == 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "Unknown error (0x%x)", static_cast<unsigned>(code));
    std::u16string result;
    for (const char* c = buffer; *c; ++c)
      result += static_cast<char16_t>(*c);
    return result;
  }
  std::u16string message = win32::FromWide(text, length);
  ::LocalFree(text);
  return message;
}

} // namespace platform
