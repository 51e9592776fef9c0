// DOS attributes on the host: permission bits, user.DOSATTRIB, or the fallback table.
#include "platform/host/dos_attributes.h"

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/host/errno_map.h"
#include "platform/host/machine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform::host {
namespace {

constexpr const char* XattrName = "user.DOSATTRIB";
constexpr uint32_t FileRecordMask =
    uint32_t{FileAttributeHidden} | FileAttributeSystem | FileAttributeArchive;
constexpr uint32_t FolderRecordMask = FileRecordMask | uint32_t{FileAttributeReadOnly};

bool NoXattrSupport(int error) {
  return error == ENOTSUP || error == EOPNOTSUPP;
}

AttributeTable FallbackTable() {
  return AttributeTable(MachineRoot() + "/dosattrib.tab");
}

std::optional<uint32_t> ParseRecord(const std::string& text) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
    return std::nullopt;
  char* end = nullptr;
  unsigned long value = std::strtoul(text.c_str() + 2, &end, 16);
  if (end == text.c_str() + 2 || *end != '\0')
    return std::nullopt;
  return static_cast<uint32_t>(value);
}

// The stored record, if any; nullopt also when the file system keeps none.
std::optional<uint32_t> ReadRecord(const std::string& hostPath, const struct stat& st) {
  char buffer[64];
  ssize_t n = ::getxattr(hostPath.c_str(), XattrName, buffer, sizeof(buffer) - 1);
  if (n >= 0) {
    buffer[n] = '\0';
    return ParseRecord(buffer);
  }
  if (NoXattrSupport(errno))
    return FallbackTable().Read(st.st_dev, st.st_ino);
  return std::nullopt;
}

bool WriteRecord(const std::string& hostPath, const struct stat& st,
                 std::optional<uint32_t> value) {
  int rc;
  if (value) {
    char text[32];
    int length = std::snprintf(text, sizeof(text), "0x%x", *value);
    rc = ::setxattr(hostPath.c_str(), XattrName, text, static_cast<size_t>(length), 0);
  } else {
    rc = ::removexattr(hostPath.c_str(), XattrName);
    if (rc != 0 && errno == ENODATA)
      rc = 0;
  }
  if (rc == 0)
    return true;
  if (NoXattrSupport(errno)) {
    if (FallbackTable().Write(st.st_dev, st.st_ino, value))
      return true;
  }
  SetLastErrorFromErrno(hostPath);
  return false;
}

// Whether the link at hostPath points to a folder; a dangling link counts as a link to a file.
bool LinksToFolder(const std::string& hostPath) {
  struct stat target;
  return ::stat(hostPath.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
}

// A link has no permission bits or extended attributes of its own that Linux lets anyone
// set, and reading those of the path would read its target's: its record always lives in the
// table, under the link's own device and inode.
uint32_t GetLinkAttributes(const std::string& hostPath, const struct stat& st) {
  bool folder = LinksToFolder(hostPath);
  uint32_t attributes =
      uint32_t{FileAttributeReparsePoint} | (folder ? uint32_t{FileAttributeDirectory} : 0u);
  if (std::optional<uint32_t> record = FallbackTable().Read(st.st_dev, st.st_ino))
    attributes |= *record & FolderRecordMask;
  else if (!folder)
    attributes |= FileAttributeArchive;
  return attributes;
}

bool SetLinkAttributes(const std::string& hostPath, const struct stat& st, uint32_t attributes) {
  bool folder = LinksToFolder(hostPath);
  uint32_t record = attributes & FolderRecordMask;
  bool isDefault = folder ? record == 0 : record == FileAttributeArchive;
  if (FallbackTable().Write(st.st_dev, st.st_ino,
                            isDefault ? std::nullopt : std::optional<uint32_t>(record)))
    return true;
  SetLastErrorFromErrno(hostPath);
  return false;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof(buffer))) > 0)
    text.append(buffer, static_cast<size_t>(n));
  return text;
}

} // namespace

uint32_t GetHostAttributes(const std::string& hostPath, const struct stat& st) {
  if (S_ISLNK(st.st_mode))
    return GetLinkAttributes(hostPath, st);
  bool folder = S_ISDIR(st.st_mode);
  uint32_t attributes = folder ? uint32_t{FileAttributeDirectory} : 0u;
  std::optional<uint32_t> record = ReadRecord(hostPath, st);
  if (record)
    attributes |= *record & (folder ? FolderRecordMask : FileRecordMask);
  else if (!folder)
    attributes |= FileAttributeArchive;
  if (!folder && (st.st_mode & 0222) == 0)
    attributes |= FileAttributeReadOnly;
  return attributes == 0 ? FileAttributeNormal : attributes;
}

bool SetHostAttributes(const std::string& hostPath, const struct stat& st, uint32_t attributes) {
  if (S_ISLNK(st.st_mode))
    return SetLinkAttributes(hostPath, st, attributes);
  bool folder = S_ISDIR(st.st_mode);
  if (!folder) {
    mode_t mode = st.st_mode & 07777;
    mode_t wanted =
        attributes & FileAttributeReadOnly ? mode & ~0222 : mode | ((mode & 0444) >> 1) | S_IWUSR;
    if (wanted != mode && ::chmod(hostPath.c_str(), wanted) != 0) {
      SetLastErrorFromErrno(hostPath);
      return false;
    }
  }
  uint32_t record = attributes & (folder ? FolderRecordMask : FileRecordMask);
  // The default needs no record, which keeps files that never had special attributes plain.
  bool isDefault = folder ? record == 0 : record == FileAttributeArchive;
  return WriteRecord(hostPath, st, isDefault ? std::nullopt : std::optional<uint32_t>(record));
}

void ResetHostAttributes(const std::string& hostPath, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) {
    ForgetHostAttributes(st);
    return;
  }
  if (ReadRecord(hostPath, st))
    WriteRecord(hostPath, st, std::nullopt);
}

void ForgetHostAttributes(const struct stat& st) {
  AttributeTable table = FallbackTable();
  if (table.Read(st.st_dev, st.st_ino))
    table.Write(st.st_dev, st.st_ino, std::nullopt);
}

std::optional<uint32_t> AttributeTable::Read(uint64_t device, uint64_t inode) const {
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  ::flock(fd, LOCK_SH);
  std::string text = ReadAll(fd);
  ::close(fd);
  std::istringstream lines(text);
  uint64_t d, i;
  std::string value;
  std::optional<uint32_t> found;
  while (lines >> d >> i >> value)
    if (d == device && i == inode)
      found = ParseRecord(value);
  return found;
}

bool AttributeTable::Write(uint64_t device, uint64_t inode, std::optional<uint32_t> value) const {
  size_t slash = path_.find_last_of('/');
  if (slash != std::string::npos && !MakeDirectories(path_.substr(0, slash)))
    return false;
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  ::flock(fd, LOCK_EX);
  std::string text = ReadAll(fd);
  std::istringstream lines(text);
  std::ostringstream out;
  uint64_t d, i;
  std::string record;
  while (lines >> d >> i >> record)
    if (d != device || i != inode)
      out << d << ' ' << i << ' ' << record << '\n';
  if (value) {
    char hex[32];
    std::snprintf(hex, sizeof(hex), "0x%x", *value);
    out << device << ' ' << inode << ' ' << hex << '\n';
  }
  std::string result = out.str();
  bool ok = ::ftruncate(fd, 0) == 0 &&
            ::pwrite(fd, result.data(), result.size(), 0) == static_cast<ssize_t>(result.size());
  ::close(fd);
  return ok;
}

} // namespace platform::host
