// Windows error codes and their system message texts, on every backend.
//
// Platform calls report failure the Windows way: a false/invalid result and a thread-local
// last-error code. The foundation library turns them into exceptions.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum : uint32_t {
  ErrorSuccess = 0,
  ErrorInvalidFunction = 1,
  ErrorFileNotFound = 2,
  ErrorPathNotFound = 3,
  ErrorTooManyOpenFiles = 4,
  ErrorAccessDenied = 5,
  ErrorInvalidHandle = 6,
  ErrorNotEnoughMemory = 8,
  ErrorInvalidDrive = 15,
  ErrorCurrentDirectory = 16,
  ErrorNotSameDevice = 17,
  ErrorNoMoreFiles = 18,
  ErrorWriteProtect = 19,
  ErrorSharingViolation = 32,
  ErrorLockViolation = 33,
  ErrorHandleEof = 38,
  ErrorNotSupported = 50,
  ErrorFileExists = 80,
  ErrorInvalidParameter = 87,
  ErrorBrokenPipe = 109,
  ErrorDiskFull = 112,
  ErrorInsufficientBuffer = 122,
  ErrorInvalidName = 123,
  ErrorModNotFound = 126,
  ErrorProcNotFound = 127,
  ErrorDirNotEmpty = 145,
  ErrorBadPathname = 161,
  ErrorAlreadyExists = 183,
  ErrorFilenameExcedRange = 206,
  ErrorMoreData = 234,
  ErrorNoMoreItems = 259,
  ErrorDirectory = 267,
  ErrorInvalidWindowHandle = 1400,
  ErrorCancelled = 1223,
  ErrorElevationRequired = 740,
  ErrorFileCorrupt = 1392,
  ErrorRegistryCorrupt = 1015,
  ErrorKeyDeleted = 1018,
  ErrorUnsupportedType = 1630,
  ErrorBadFormat = 11,
  ErrorTimeout = 1460,
  ErrorBadExeFormat = 193,
  ErrorMessageSyncOnly = 1159,
  ErrorResourceDataNotFound = 1812,
  ErrorResourceTypeNotFound = 1813,
  ErrorResourceNameNotFound = 1814,
};

uint32_t GetLastError();
void SetLastError(uint32_t code);

// The system's message text for a code, as FormatMessage gives it (ending in "\r\n" where
// Windows' texts do); "Unknown error (0x%x)" style text for codes we do not know.
std::u16string SysErrorMessage(uint32_t code);

} // namespace platform
