#include "platform/host/errno_map.h"

#include "platform/errors.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform::host {

uint32_t WindowsErrorFromErrno(int error, bool forMissingParent) {
  switch (error) {
  case 0:
    return ErrorSuccess;
  case ENOENT:
    return forMissingParent ? ErrorPathNotFound : ErrorFileNotFound;
  case ENOTDIR:
  case ELOOP:
    return ErrorPathNotFound;
  case EACCES:
  case EPERM:
  case EISDIR:
    return ErrorAccessDenied;
  case EROFS:
    return ErrorWriteProtect;
  case EEXIST:
    return ErrorAlreadyExists;
  case ENOTEMPTY:
    return ErrorDirNotEmpty;
  case EXDEV:
    return ErrorNotSameDevice;
  case EBUSY:
  case ETXTBSY:
    return ErrorSharingViolation;
  case ENOSPC:
  case EDQUOT:
  case EFBIG:
    return ErrorDiskFull;
  case EMFILE:
  case ENFILE:
    return ErrorTooManyOpenFiles;
  case ENAMETOOLONG:
    return ErrorFilenameExcedRange;
  case EBADF:
    return ErrorInvalidHandle;
  case ENOMEM:
    return ErrorNotEnoughMemory;
  case EINVAL:
    return ErrorInvalidParameter;
  case ENOTSUP:
    return ErrorNotSupported;
  default:
    return ErrorAccessDenied;
  }
}

uint32_t NotFoundError(const std::string& hostPath) {
  size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos || slash == 0)
    return ErrorFileNotFound;
  struct stat st;
  std::string parent = hostPath.substr(0, slash);
  return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ErrorFileNotFound
                                                                 : ErrorPathNotFound;
}

void SetLastErrorFromErrno(const std::string& hostPath) {
  int error = errno;
  SetLastError(error == ENOENT ? NotFoundError(hostPath) : WindowsErrorFromErrno(error));
}

} // namespace platform::host
