// The open-handle table behind share modes: OFD locks on handles.lock in the machine root.
#include "platform/host/share_table.h"

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/host/errno_map.h"
#include "platform/host/machine.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace platform::host {
namespace {

// The bytes of a file's group.
enum Slot { HasRead, HasWrite, HasDelete, DeniesRead, DeniesWrite, DeniesDelete, RunsImage };

// The first byte of a file's group: the inode and device mixed (splitmix64) into 2^58 groups
// of 8 bytes, above the guard byte.
off_t GroupOffset(const struct stat& st) {
  uint64_t x = static_cast<uint64_t>(st.st_ino) ^ (static_cast<uint64_t>(st.st_dev) << 32) ^
               (static_cast<uint64_t>(st.st_dev) >> 32);
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  return static_cast<off_t>(8 + (x & ((1ull << 58) - 1)) * 8);
}

bool Lock(int fd, int command, short type, off_t offset) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  int rc;
  while ((rc = ::fcntl(fd, command, &lock)) != 0 && errno == EINTR) {
  }
  return rc == 0;
}

// Whether another descriptor holds a lock on the byte.
bool LockedByOther(int fd, off_t offset, bool& locked) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0)
    return false;
  locked = lock.l_type != F_UNLCK;
  return true;
}

// A new descriptor (its own open file description) of the machine's table. Where the machine
// root cannot be written (a tool run with a read-only home), sharing still holds within the
// process through a table in memory.
int OpenTable() {
  std::string root = MachineRoot();
  std::string table = root + "/handles.lock";
  if (MakeDirectories(root)) {
    int fd = ::open(table.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
      return fd;
  }
  static const int memoryTable = ::memfd_create("kova-handles", MFD_CLOEXEC);
  if (memoryTable >= 0) {
    std::string self = "/proc/self/fd/" + std::to_string(memoryTable);
    int fd = ::open(self.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0)
      return fd;
  }
  SetLastErrorFromErrno(table);
  return -1;
}

} // namespace

ShareAccess& ShareAccess::operator=(ShareAccess&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void ShareAccess::Release() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
}

bool ShareAccess::Acquire(const struct stat& st, uint32_t access, uint32_t share) {
  Release();
  const bool has[3] = {
      (access & (GenericRead | GenericAll | GenericExecute | FileReadData)) != 0,
      (access & (GenericWrite | GenericAll | FileWriteData | FileAppendData)) != 0,
      (access & (GenericAll | DeleteAccess)) != 0,
  };
  if (!has[0] && !has[1] && !has[2])
    return true;
  const bool denies[3] = {
      (share & FileShareRead) == 0,
      (share & FileShareWrite) == 0,
      (share & FileShareDelete) == 0,
  };
  int fd = OpenTable();
  if (fd < 0)
    return false;
  auto fail = [&](uint32_t error) {
    ::close(fd);
    SetLastError(error);
    return false;
  };
  if (!Lock(fd, F_OFD_SETLKW, F_WRLCK, 0))
    return fail(WindowsErrorFromErrno(errno));
  off_t group = GroupOffset(st);
  for (int kind = 0; kind < 3; ++kind) {
    bool locked = false;
    // Our access against their share modes, our share mode against their access.
    if (has[kind] && (!LockedByOther(fd, group + DeniesRead + kind, locked) || locked))
      return fail(ErrorSharingViolation);
    if (denies[kind] && (!LockedByOther(fd, group + HasRead + kind, locked) || locked))
      return fail(ErrorSharingViolation);
  }
  for (int kind = 0; kind < 3; ++kind) {
    if ((has[kind] && !Lock(fd, F_OFD_SETLK, F_RDLCK, group + HasRead + kind)) ||
        (denies[kind] && !Lock(fd, F_OFD_SETLK, F_RDLCK, group + DeniesRead + kind)))
      return fail(WindowsErrorFromErrno(errno));
  }
  Lock(fd, F_OFD_SETLK, F_UNLCK, 0);
  fd_ = fd;
  return true;
}

bool ShareAccess::AcquireImage(const struct stat& st) {
  if (!Acquire(st, GenericRead, FileShareRead | FileShareDelete))
    return false;
  if (!Lock(fd_, F_OFD_SETLK, F_RDLCK, GroupOffset(st) + RunsImage)) {
    SetLastError(WindowsErrorFromErrno(errno));
    Release();
    return false;
  }
  return true;
}

bool ShareAccess::IsRunningImage(const struct stat& st) const {
  int fd = fd_ >= 0 ? fd_ : OpenTable();
  if (fd < 0)
    return false;
  bool locked = false;
  bool known = LockedByOther(fd, GroupOffset(st) + RunsImage, locked);
  if (fd != fd_)
    ::close(fd);
  return known && locked;
}

} // namespace platform::host
