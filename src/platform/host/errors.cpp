// Host backend of the error service: the last-error slot and the English system message texts.
#include "platform/errors.h"

#include "platform/text.h"

#include <cstdio>

namespace platform {
namespace {
thread_local uint32_t lastError = 0;
} // namespace

uint32_t GetLastError() {
  return lastError;
}
void SetLastError(uint32_t code) {
  lastError = code;
}

std::u16string SysErrorMessage(uint32_t code) {
  const char* text = nullptr;
  switch (code) {
  case ErrorSuccess:
    text = "The operation completed successfully.";
    break;
  case ErrorInvalidFunction:
    text = "Incorrect function.";
    break;
  case ErrorFileNotFound:
    text = "The system cannot find the file specified.";
    break;
  case ErrorPathNotFound:
    text = "The system cannot find the path specified.";
    break;
  case ErrorTooManyOpenFiles:
    text = "The system cannot open the file.";
    break;
  case ErrorAccessDenied:
    text = "Access is denied.";
    break;
  case ErrorInvalidHandle:
    text = "The handle is invalid.";
    break;
  case ErrorNotEnoughMemory:
    text = "Not enough memory resources are available to process this command.";
    break;
  case ErrorBadFormat:
    text = "An attempt was made to load a program with an incorrect format.";
    break;
  case ErrorInvalidDrive:
    text = "The system cannot find the drive specified.";
    break;
  case ErrorCurrentDirectory:
    text = "The directory cannot be removed.";
    break;
  case ErrorNotSameDevice:
    text = "The system cannot move the file to a different disk drive.";
    break;
  case ErrorNoMoreFiles:
    text = "There are no more files.";
    break;
  case ErrorWriteProtect:
    text = "The media is write protected.";
    break;
  case ErrorSharingViolation:
    text = "The process cannot access the file because it is being used by another process.";
    break;
  case ErrorLockViolation:
    text = "The process cannot access the file because another process has locked a portion of the "
           "file.";
    break;
  case ErrorHandleEof:
    text = "Reached the end of the file.";
    break;
  case ErrorNotSupported:
    text = "The request is not supported.";
    break;
  case ErrorFileExists:
    text = "The file exists.";
    break;
  case ErrorInvalidParameter:
    text = "The parameter is incorrect.";
    break;
  case ErrorBrokenPipe:
    text = "The pipe has been ended.";
    break;
  case ErrorDiskFull:
    text = "There is not enough space on the disk.";
    break;
  case ErrorInsufficientBuffer:
    text = "The data area passed to a system call is too small.";
    break;
  case ErrorInvalidName:
    text = "The filename, directory name, or volume label syntax is incorrect.";
    break;
  case ErrorModNotFound:
    text = "The specified module could not be found.";
    break;
  case ErrorProcNotFound:
    text = "The specified procedure could not be found.";
    break;
  case ErrorDirNotEmpty:
    text = "The directory is not empty.";
    break;
  case ErrorBadPathname:
    text = "The specified path is invalid.";
    break;
  case ErrorAlreadyExists:
    text = "Cannot create a file when that file already exists.";
    break;
  case ErrorFilenameExcedRange:
    text = "The filename or extension is too long.";
    break;
  case ErrorMoreData:
    text = "More data is available.";
    break;
  case ErrorNoMoreItems:
    text = "No more data is available.";
    break;
  case ErrorDirectory:
    text = "The directory name is invalid.";
    break;
  case ErrorElevationRequired:
    text = "The requested operation requires elevation.";
    break;
  case ErrorRegistryCorrupt:
    text = "The configuration registry database is corrupt.";
    break;
  case ErrorKeyDeleted:
    text = "Illegal operation attempted on a registry key that has been marked for deletion.";
    break;
  case ErrorUnsupportedType:
    text = "Data of this type is not supported.";
    break;
  case ErrorCancelled:
    text = "The operation was canceled by the user.";
    break;
  case ErrorFileCorrupt:
    text = "The file or directory is corrupted and unreadable.";
    break;
  case ErrorInvalidWindowHandle:
    text = "Invalid window handle.";
    break;
  case ErrorTimeout:
    text = "This operation returned because the timeout period expired.";
    break;
  case ErrorBadExeFormat:
    text = "%1 is not a valid Win32 application.";
    break;
  case ErrorMessageSyncOnly:
    text = "The message can be used only with synchronous operations.";
    break;
  case ErrorResourceDataNotFound:
    text = "The specified image file did not contain a resource section.";
    break;
  case ErrorResourceTypeNotFound:
    text = "The specified resource type cannot be found in the image file.";
    break;
  case ErrorResourceNameNotFound:
    text = "The specified resource name cannot be found in the image file.";
    break;
  default: {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "Unknown error (0x%x)", code);
    return Utf8ToUtf16(buffer);
  }
  }
  return Utf8ToUtf16(text) + u"\r\n";
}

} // namespace platform
