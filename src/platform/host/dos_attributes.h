// DOS attributes of host files, kept as Wine keeps them: read-only of a file is its lack of
// write permission bits; hidden, system and archive (and read-only of a folder, which must not
// stop anyone creating files in it) are the text "0x<hex>" in the extended attribute
// user.DOSATTRIB. Without a record a file is archive, a folder has no attribute.
//
// File systems without user extended attributes keep the record in a table in the machine
// root instead (AttributeTable), keyed by device and inode; the file operations of this
// backend drop a file's row when they delete or recreate it.
//
// A symbolic link (st from lstat) is a reparse point with attributes of its own, kept in the
// table whatever the file system: Linux lets no one set extended attributes on a link, and
// those of its path are its target's.
//
// Host backend only. Thread-safe; the table is safe for several processes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace platform::host {

// The Windows attributes of a host file (st is its stat, or its lstat for the link itself),
// Normal when it has none.
uint32_t GetHostAttributes(const std::string& hostPath, const struct stat& st);
// Sets read-only, hidden, system and archive; false with the last error set on failure.
bool SetHostAttributes(const std::string& hostPath, const struct stat& st, uint32_t attributes);
// A file created anew (or replaced by CreateAlways): back to archive only.
void ResetHostAttributes(const std::string& hostPath, const struct stat& st);
// The file is gone: forget its row in the fallback table.
void ForgetHostAttributes(const struct stat& st);

// The fallback store: one line "<device> <inode> 0x<hex>" per file, rewritten in place under
// an exclusive lock.
class AttributeTable {
public:
  explicit AttributeTable(std::string path) : path_(std::move(path)) {}
  std::optional<uint32_t> Read(uint64_t device, uint64_t inode) const;
  // std::nullopt erases the row.
  bool Write(uint64_t device, uint64_t inode, std::optional<uint32_t> value) const;

private:
  std::string path_;
};

} // namespace platform::host
