// Host backend of files: Windows paths are mapped into the emulated machine, then opened
// with POSIX calls.
#include "platform/file.h"

#include "platform/errors.h"
#include "platform/host/path_mapping.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

uint32_t ErrnoToWindows(int error, bool forDirectory) {
  switch (error) {
  case ENOENT:
    return forDirectory ? ErrorPathNotFound : ErrorFileNotFound;
  case ENOTDIR:
    return ErrorPathNotFound;
  case EACCES:
  case EPERM:
  case EROFS:
  case EISDIR:
    return ErrorAccessDenied;
  case EEXIST:
    return ErrorFileExists;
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
  default:
    return ErrorAccessDenied;
  }
}

void SetErrnoError(const std::string& path) {
  int error = errno;
  bool parentMissing = false;
  if (error == ENOENT) {
    std::string parent = path.substr(0, path.find_last_of('/'));
    struct stat st;
    parentMissing = !parent.empty() && ::stat(parent.c_str(), &st) != 0;
  }
  SetLastError(ErrnoToWindows(error, parentMissing));
}

} // namespace

FileHandle CreateFile(std::u16string_view path, uint32_t access, uint32_t /*share*/,
                      CreationDisposition disposition) {
  std::string hostPath;
  if (!host::MapToHostPath(path, hostPath))
    return InvalidFileHandle; // last error set by the mapping
  int flags = O_CLOEXEC;
  bool read = access & GenericRead, write = access & GenericWrite;
  flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  switch (disposition) {
  case CreationDisposition::CreateNew:
    flags |= O_CREAT | O_EXCL;
    break;
  case CreationDisposition::CreateAlways:
    flags |= O_CREAT | O_TRUNC;
    break;
  case CreationDisposition::OpenExisting:
    break;
  case CreationDisposition::OpenAlways:
    flags |= O_CREAT;
    break;
  case CreationDisposition::TruncateExisting:
    flags |= O_TRUNC;
    break;
  }
  struct stat st;
  if (::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ErrorAccessDenied);
    return InvalidFileHandle;
  }
  int fd = ::open(hostPath.c_str(), flags, 0644);
  if (fd < 0) {
    SetErrnoError(hostPath);
    return InvalidFileHandle;
  }
  SetLastError(ErrorSuccess);
  return fd;
}

bool ReadFile(FileHandle file, void* buffer, uint32_t size, uint32_t& read) {
  read = 0;
  auto* out = static_cast<char*>(buffer);
  while (read < size) {
    ssize_t n = ::read(static_cast<int>(file), out + read, size - read);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      SetLastError(ErrnoToWindows(errno, false));
      return false;
    }
    if (n == 0)
      break;
    read += static_cast<uint32_t>(n);
  }
  return true;
}

bool WriteFile(FileHandle file, const void* buffer, uint32_t size, uint32_t& written) {
  written = 0;
  const auto* in = static_cast<const char*>(buffer);
  while (written < size) {
    ssize_t n = ::write(static_cast<int>(file), in + written, size - written);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      SetLastError(ErrnoToWindows(errno, false));
      return false;
    }
    written += static_cast<uint32_t>(n);
  }
  return true;
}

bool SetFilePointer(FileHandle file, int64_t distance, SeekOrigin origin, int64_t* newPosition) {
  int whence = origin == SeekOrigin::Begin     ? SEEK_SET
               : origin == SeekOrigin::Current ? SEEK_CUR
                                               : SEEK_END;
  off_t pos = ::lseek(static_cast<int>(file), distance, whence);
  if (pos < 0) {
    SetLastError(errno == EINVAL ? ErrorInvalidParameter : ErrnoToWindows(errno, false));
    return false;
  }
  if (newPosition)
    *newPosition = pos;
  return true;
}

bool GetFileSize(FileHandle file, int64_t& size) {
  struct stat st;
  if (::fstat(static_cast<int>(file), &st) != 0) {
    SetLastError(ErrnoToWindows(errno, false));
    return false;
  }
  size = st.st_size;
  return true;
}

bool SetEndOfFile(FileHandle file) {
  off_t pos = ::lseek(static_cast<int>(file), 0, SEEK_CUR);
  if (pos < 0 || ::ftruncate(static_cast<int>(file), pos) != 0) {
    SetLastError(ErrnoToWindows(errno, false));
    return false;
  }
  return true;
}

bool CloseHandle(FileHandle file) {
  if (file == InvalidFileHandle || ::close(static_cast<int>(file)) != 0) {
    SetLastError(ErrorInvalidHandle);
    return false;
  }
  return true;
}

} // namespace platform
