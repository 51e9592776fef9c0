// The registry files of the emulated machine: cached reading, locked atomic writing.
#include "platform/host/registry_store.h"

#include "platform/errors.h"
#include "platform/host/default_registry.h"
#include "platform/host/machine.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::host {

std::u16string CurrentUserSid() {
  return u"S-1-5-21-1004336348-1177238915-682003330-1001";
}

const char* HiveFileName(Hive hive) {
  switch (hive) {
  case Hive::System:
    return "system.reg";
  case Hive::User:
    return "user.reg";
  case Hive::UserDefault:
    break;
  }
  return "userdef.reg";
}

std::u16string HiveRelativeTo(Hive hive) {
  switch (hive) {
  case Hive::System:
    return u"\\Machine";
  case Hive::User:
    return u"\\User\\" + CurrentUserSid();
  case Hive::UserDefault:
    break;
  }
  return u"\\User\\.Default";
}

namespace {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  timespec modified{};
  timespec changed{};

  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

FileIdentity IdentityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

struct CachedHive {
  std::string path; // the file the content came from; empty when nothing is cached
  FileIdentity identity;
  std::unique_ptr<RegistryKey> root;
};

std::recursive_mutex storeMutex;
CachedHive cache[3];
thread_local std::string lastCorruption;

uint32_t FileError(int error) {
  switch (error) {
  case ENOSPC:
  case EDQUOT:
    return ErrorDiskFull;
  case ENOENT:
  case ENOTDIR:
    return ErrorPathNotFound;
  default:
    return ErrorAccessDenied;
  }
}

std::string HivePath(Hive hive) {
  return MachineRoot() + "/" + HiveFileName(hive);
}

uint32_t MakeDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
      return FileError(errno);
    if (slash == std::string::npos)
      return ErrorSuccess;
  }
}

// The cross-process writer lock, held for the lifetime of the object.
class WriterLock {
public:
  WriterLock() {
    std::string root = MachineRoot();
    error_ = MakeDirectories(root);
    if (error_ != ErrorSuccess)
      return;
    fd_ = ::open((root + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      error_ = FileError(errno);
      return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        error_ = FileError(errno);
        return;
      }
    }
  }
  ~WriterLock() {
    if (fd_ >= 0)
      ::close(fd_); // releases the lock
  }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
  uint32_t error() const { return error_; }

private:
  int fd_ = -1;
  uint32_t error_ = ErrorSuccess;
};

uint32_t ReadWholeFile(const std::string& path, std::string& text, struct stat& st) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT ? ErrorFileNotFound : FileError(errno);
  uint32_t rc = ErrorSuccess;
  if (::fstat(fd, &st) != 0) {
    rc = FileError(errno);
  } else {
    text.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = ::read(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0) {
        rc = n < 0 ? FileError(errno) : ErrorFileCorrupt; // shrank while reading
        break;
      }
      done += static_cast<size_t>(n);
    }
  }
  ::close(fd);
  return rc;
}

// Writes the hive to a new file and renames it over the old one, so that readers see either
// the old or the new content, never a part. Caller holds the writer lock.
uint32_t SaveHive(Hive hive, const RegistryKey& root, CachedHive& cached) {
  std::string path = HivePath(hive);
  std::string temp = path + ".new";
  std::string text = FormatRegistryFile(root, HiveRelativeTo(hive));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return FileError(errno);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return FileError(error);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temp.c_str());
    return FileError(error);
  }
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    cached.path = path;
    cached.identity = IdentityOf(st);
  } else {
    cached.path.clear();
  }
  return ErrorSuccess;
}

// Brings the cache up to date with the file; creates the file with the default content when it
// is missing (taking the writer lock unless `locked`).
uint32_t Refresh(Hive hive, bool locked) {
  CachedHive& cached = cache[static_cast<int>(hive)];
  std::string path = HivePath(hive);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && cached.path == path && cached.root &&
      cached.identity == IdentityOf(st))
    return ErrorSuccess;
  std::string text;
  uint32_t rc = ReadWholeFile(path, text, st);
  if (rc == ErrorFileNotFound) {
    std::unique_ptr<WriterLock> lock;
    if (!locked) {
      lock = std::make_unique<WriterLock>();
      if (lock->error() != ErrorSuccess)
        return lock->error();
      rc = ReadWholeFile(path, text, st); // another process may have created it meanwhile
    }
    if (rc == ErrorFileNotFound) {
      auto root = std::make_unique<RegistryKey>();
      BuildDefaultHive(hive, *root);
      rc = SaveHive(hive, *root, cached);
      if (rc != ErrorSuccess)
        return rc;
      cached.root = std::move(root);
      return ErrorSuccess;
    }
  }
  if (rc != ErrorSuccess)
    return rc;
  auto root = std::make_unique<RegistryKey>();
  RegistryParseError error;
  if (!ParseRegistryFile(text, *root, error)) {
    lastCorruption = path + ":" + std::to_string(error.line) + ": " + error.cause;
    cached.path.clear();
    cached.root.reset();
    return ErrorRegistryCorrupt;
  }
  cached.path = path;
  cached.identity = IdentityOf(st);
  cached.root = std::move(root);
  return ErrorSuccess;
}

} // namespace

uint32_t ReadHive(Hive hive, const std::function<uint32_t(const RegistryKey& root)>& read) {
  std::lock_guard guard(storeMutex);
  uint32_t rc = Refresh(hive, false);
  if (rc != ErrorSuccess)
    return rc;
  return read(*cache[static_cast<int>(hive)].root);
}

uint32_t ModifyHive(Hive hive,
                    const std::function<uint32_t(RegistryKey& root, bool& changed)>& modify) {
  std::lock_guard guard(storeMutex);
  WriterLock lock;
  if (lock.error() != ErrorSuccess)
    return lock.error();
  // A writer always reads the file again: the identity check that serves readers can be
  // fooled by a reused inode within one timestamp tick, and a stale base would lose a write.
  CachedHive& cached = cache[static_cast<int>(hive)];
  cached.path.clear();
  uint32_t rc = Refresh(hive, true);
  if (rc != ErrorSuccess)
    return rc;
  bool changed = false;
  rc = modify(*cached.root, changed);
  if (rc != ErrorSuccess || !changed)
    return rc;
  rc = SaveHive(hive, *cached.root, cached);
  if (rc != ErrorSuccess)
    cached.path.clear(); // the change did not reach the file: forget it
  return rc;
}

uint32_t EnsureHive(Hive hive) {
  std::lock_guard guard(storeMutex);
  return Refresh(hive, false);
}

std::string LastRegistryCorruption() {
  return lastCorruption;
}

} // namespace platform::host
