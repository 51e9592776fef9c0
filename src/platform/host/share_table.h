// Windows share modes between handles and between processes of one emulated machine.
//
// The open-handle table is the file handles.lock in the machine root, used only through
// open-file-description locks (Linux F_OFD_* fcntl, 3.15 and later). Each open that takes
// part in sharing gets its own descriptor of the table and holds shared locks on bytes that
// stand for "some handle has read / write / delete access" and "some handle denies read /
// write / delete" of its file (the file's device and inode, hashed to a group of bytes). An
// open conflicts when a byte it would be denied by is locked by another descriptor. The check
// and the taking of the locks happen under an exclusive lock on byte 0, so two opens never
// race. Where the root cannot be written, a table in memory keeps sharing within the process.
// The kernel drops the locks when the descriptor is closed or its process dies, so the
// table needs no clean-up of stale entries and never grows.
//
// Host backend only. Thread-safe.
#pragma once

#include <cstdint>
#include <sys/stat.h>

namespace platform::host {

class ShareAccess {
public:
  ShareAccess() = default;
  ~ShareAccess() { Release(); }
  ShareAccess(ShareAccess&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ShareAccess& operator=(ShareAccess&& other) noexcept;
  ShareAccess(const ShareAccess&) = delete;
  ShareAccess& operator=(const ShareAccess&) = delete;

  // Registers an open of the file st with the Windows access rights and share mode. An open
  // without read, write or delete access takes no part and always succeeds. False with
  // ErrorSharingViolation on a conflict, or another error when the table cannot be used.
  bool Acquire(const struct stat& st, uint32_t access, uint32_t share);
  // Holds the file as the image of a running program: read, shared for reading and deleting
  // (so that it can be renamed), and marked so that deleting it is refused.
  bool AcquireImage(const struct stat& st);
  // Whether another holder runs the file as a program's image.
  bool IsRunningImage(const struct stat& st) const;
  void Release();

private:
  int fd_ = -1;
};

} // namespace platform::host
