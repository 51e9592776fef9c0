// Host backend of files: Windows paths are mapped into the emulated machine, then opened with
// POSIX calls; share modes go through the machine's open-handle table (share_table.h).
#include "platform/file.h"

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/host/dos_attributes.h"
#include "platform/host/errno_map.h"
#include "platform/host/path_mapping.h"
#include "platform/host/share_table.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace platform {
namespace {

// The share registration of every open handle (the handle is the data descriptor).
std::mutex handlesMutex;
std::unordered_map<int, host::ShareAccess> handles;

bool IsOpenHandle(FileHandle file) {
  std::lock_guard lock(handlesMutex);
  return handles.count(static_cast<int>(file)) != 0;
}

// A descriptor without the right for the call means the handle lacks that access.
uint32_t IoError(FileHandle file, int error) {
  if (error == EBADF && IsOpenHandle(file))
    return ErrorAccessDenied;
  return host::WindowsErrorFromErrno(error);
}

bool WantsWrite(uint32_t access) {
  return access & (GenericWrite | GenericAll | FileWriteData | FileAppendData);
}
bool WantsRead(uint32_t access) {
  return access & (GenericRead | GenericAll | GenericExecute | FileReadData);
}

FileHandle Fail(uint32_t error) {
  SetLastError(error);
  return InvalidFileHandle;
}

} // namespace

FileHandle CreateFile(std::u16string_view path, uint32_t access, uint32_t share,
                      CreationDisposition disposition) {
  std::string hostPath;
  if (!host::MapToHostPath(path, hostPath))
    return InvalidFileHandle; // last error set by the mapping
  bool truncates = disposition == CreationDisposition::CreateAlways ||
                   disposition == CreationDisposition::TruncateExisting;
  if (disposition == CreationDisposition::TruncateExisting && !WantsWrite(access))
    return Fail(ErrorInvalidParameter);
  struct stat st;
  bool existed = ::stat(hostPath.c_str(), &st) == 0;
  if (existed) {
    if (S_ISDIR(st.st_mode))
      return Fail(ErrorAccessDenied);
    if (disposition == CreationDisposition::CreateNew)
      return Fail(ErrorFileExists);
    uint32_t attributes = host::GetHostAttributes(hostPath, st);
    if ((attributes & FileAttributeReadOnly) && (WantsWrite(access) || truncates))
      return Fail(ErrorAccessDenied);
    if (disposition == CreationDisposition::CreateAlways &&
        (attributes & (FileAttributeHidden | FileAttributeSystem)))
      return Fail(ErrorAccessDenied);
  } else if (disposition == CreationDisposition::OpenExisting ||
             disposition == CreationDisposition::TruncateExisting) {
    return Fail(host::NotFoundError(hostPath));
  }

  int flags = O_CLOEXEC;
  bool read = WantsRead(access), write = WantsWrite(access);
  flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  if (disposition == CreationDisposition::CreateNew)
    flags |= O_CREAT | O_EXCL;
  else if (disposition == CreationDisposition::CreateAlways ||
           disposition == CreationDisposition::OpenAlways)
    flags |= O_CREAT;
  int fd = ::open(hostPath.c_str(), flags, 0666);
  if (fd < 0) {
    if (errno == EEXIST)
      return Fail(ErrorFileExists);
    host::SetLastErrorFromErrno(hostPath);
    return InvalidFileHandle;
  }
  // Truncation waits until the share modes allow this open: a held file stays intact.
  host::ShareAccess shareAccess;
  if (::fstat(fd, &st) != 0 || !shareAccess.Acquire(st, access, share)) {
    uint32_t error = GetLastError();
    ::close(fd);
    return Fail(error == ErrorSuccess ? ErrorAccessDenied : error);
  }
  if (existed && truncates && ::ftruncate(fd, 0) != 0) {
    uint32_t error = host::WindowsErrorFromErrno(errno);
    ::close(fd);
    return Fail(error);
  }
  if (!existed)
    host::ForgetHostAttributes(st); // a reused inode must not inherit a deleted file's row
  else if (disposition == CreationDisposition::CreateAlways)
    host::ResetHostAttributes(hostPath, st);
  {
    std::lock_guard lock(handlesMutex);
    handles[fd] = std::move(shareAccess);
  }
  bool reportsExisting = existed && (disposition == CreationDisposition::CreateAlways ||
                                     disposition == CreationDisposition::OpenAlways);
  SetLastError(reportsExisting ? ErrorAlreadyExists : ErrorSuccess);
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
      SetLastError(IoError(file, errno));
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
      SetLastError(IoError(file, errno));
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
    // A position before the start is Windows' ERROR_NEGATIVE_SEEK, reported as a bad parameter.
    SetLastError(errno == EINVAL ? ErrorInvalidParameter : IoError(file, errno));
    return false;
  }
  if (newPosition)
    *newPosition = pos;
  return true;
}

bool GetFileSize(FileHandle file, int64_t& size) {
  struct stat st;
  if (::fstat(static_cast<int>(file), &st) != 0) {
    SetLastError(IoError(file, errno));
    return false;
  }
  size = st.st_size;
  return true;
}

bool SetEndOfFile(FileHandle file) {
  off_t pos = ::lseek(static_cast<int>(file), 0, SEEK_CUR);
  if (pos < 0 || ::ftruncate(static_cast<int>(file), pos) != 0) {
    SetLastError(errno == EINVAL ? ErrorAccessDenied : IoError(file, errno));
    return false;
  }
  return true;
}

// Closes any handle, as Windows does: files opened here drop their share-table entry first;
// other descriptors (pipes from the process service) are simply closed.
bool CloseHandle(FileHandle file) {
  {
    std::lock_guard lock(handlesMutex);
    handles.erase(static_cast<int>(file));
  }
  if (file < 0 || ::close(static_cast<int>(file)) != 0) {
    SetLastError(ErrorInvalidHandle);
    return false;
  }
  return true;
}

} // namespace platform
