// Host backend of the operations at restart: scheduled in the registry where Windows keeps
// them, carried out by a restart of the emulated machine (`setup-host reboot`).
#include "platform/pending_operations.h"

#include "platform/errors.h"
#include "platform/host/path_mapping.h"
#include "platform/host/reboot.h"
#include "platform/host/registry_store.h"
#include "platform/registry.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::host {
namespace {

const std::u16string SessionManager[] = {u"System", u"CurrentControlSet", u"Control",
                                         u"Session Manager"};
constexpr std::u16string_view ValueName = u"PendingFileRenameOperations";
constexpr std::u16string_view NtPrefix = u"\\??\\";

// A Windows path as the session manager reads it: "\??\C:\x", "\??\UNC\server\share\x".
bool ToNtPath(std::u16string_view path, std::u16string& nt) {
  if (path.substr(0, 4) == u"\\\\?\\") {
    nt = std::u16string(NtPrefix) + std::u16string(path.substr(4));
    return true;
  }
  if (path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/') &&
      ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'))) {
    nt = std::u16string(NtPrefix) + std::u16string(path);
    return true;
  }
  if (path.size() > 2 && path.substr(0, 2) == u"\\\\") {
    nt = std::u16string(NtPrefix) + u"UNC\\" + std::u16string(path.substr(2));
    return true;
  }
  return false;
}

std::u16string FromNtPath(std::u16string_view nt) {
  if (nt.substr(0, NtPrefix.size()) != NtPrefix)
    return std::u16string(nt);
  nt.remove_prefix(NtPrefix.size());
  if (nt.substr(0, 4) == u"UNC\\")
    return u"\\\\" + std::u16string(nt.substr(4));
  return std::u16string(nt);
}

RegistryKey* SessionManagerKey(RegistryKey& root, bool create) {
  RegistryKey* key = &root;
  for (const auto& part : SessionManager) {
    RegistryKey* next = key->FindSubkey(part);
    if (!next && create)
      next = &key->AddSubkey(part, RegistryNow());
    if (!next)
      return nullptr;
    key = next;
  }
  return key;
}

uint32_t ErrnoToWindows(int error) {
  switch (error) {
  case ENOENT:
    return ErrorFileNotFound;
  case ENOTDIR:
    return ErrorPathNotFound;
  case ENOTEMPTY:
  case EEXIST:
    return ErrorDirNotEmpty;
  case EXDEV:
    return ErrorNotSameDevice;
  case EBUSY:
    return ErrorSharingViolation;
  default:
    return ErrorAccessDenied;
  }
}

// The session manager works on the stored NT paths, below the Win32 layer: no length limit and
// no normalisation, as for an extended path.
bool MapStoredPath(std::u16string_view path, std::string& hostPath) {
  std::u16string nt;
  if (!ToNtPath(path, nt)) {
    SetLastError(ErrorInvalidName);
    return false;
  }
  return MapToHostPath(u"\\\\?\\" + nt.substr(NtPrefix.size()), hostPath);
}

uint32_t Perform(const PendingOperation& operation) {
  std::string from, to;
  if (!MapStoredPath(operation.from, from))
    return GetLastError();
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0)
    return ErrnoToWindows(errno);
  if (operation.to.empty()) {
    int rc = S_ISDIR(st.st_mode) ? ::rmdir(from.c_str()) : ::unlink(from.c_str());
    return rc == 0 ? ErrorSuccess : ErrnoToWindows(errno);
  }
  if (!MapStoredPath(operation.to, to))
    return GetLastError();
  if (!operation.replace && ::lstat(to.c_str(), &st) == 0)
    return ErrorAlreadyExists;
  return std::rename(from.c_str(), to.c_str()) == 0 ? ErrorSuccess : ErrnoToWindows(errno);
}

} // namespace

std::vector<uint8_t> EncodePendingOperations(const std::vector<PendingOperation>& operations) {
  std::u16string units;
  for (const auto& op : operations) {
    std::u16string from, to;
    ToNtPath(op.from, from);
    units += from + u'\0';
    if (!op.to.empty()) {
      ToNtPath(op.to, to);
      units += (op.replace ? u"!" : u"") + to;
    }
    units += u'\0';
  }
  units += u'\0';
  std::vector<uint8_t> data;
  for (char16_t c : units) {
    data.push_back(static_cast<uint8_t>(c & 0xFF));
    data.push_back(static_cast<uint8_t>(c >> 8));
  }
  return data;
}

std::vector<PendingOperation> DecodePendingOperations(const std::vector<uint8_t>& data) {
  std::vector<std::u16string> strings(1);
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == u'\0')
      strings.emplace_back();
    else
      strings.back() += c;
  }
  std::vector<PendingOperation> operations;
  for (size_t i = 0; i + 1 < strings.size() && !strings[i].empty(); i += 2) {
    PendingOperation op;
    op.from = FromNtPath(strings[i]);
    std::u16string_view to = strings[i + 1];
    if (!to.empty() && to[0] == u'!') {
      op.replace = true;
      to.remove_prefix(1);
    }
    op.to = FromNtPath(to);
    operations.push_back(std::move(op));
  }
  return operations;
}

bool ReadPendingOperations(std::vector<PendingOperation>& operations) {
  uint32_t rc = ReadHive(Hive::System, [&](const RegistryKey& root) -> uint32_t {
    operations.clear();
    RegistryKey* key = SessionManagerKey(const_cast<RegistryKey&>(root), false);
    if (const RegistryValue* value = key ? key->FindValue(ValueName) : nullptr)
      operations = DecodePendingOperations(value->data);
    return ErrorSuccess;
  });
  if (rc != ErrorSuccess)
    SetLastError(rc);
  return rc == ErrorSuccess;
}

bool PerformPendingOperations(std::vector<PendingOutcome>& outcomes) {
  outcomes.clear();
  std::vector<PendingOperation> operations;
  // Take the list off in one step, so that operations scheduled meanwhile wait for the next
  // restart instead of being lost.
  uint32_t rc = ModifyHive(Hive::System, [&](RegistryKey& root, bool& changed) -> uint32_t {
    RegistryKey* key = SessionManagerKey(root, false);
    if (!key)
      return ErrorSuccess;
    for (auto it = key->values.begin(); it != key->values.end(); ++it) {
      if (CompareRegistryNames(it->name, ValueName) == 0) {
        operations = DecodePendingOperations(it->data);
        key->values.erase(it);
        key->modified = RegistryNow();
        changed = true;
        break;
      }
    }
    return ErrorSuccess;
  });
  if (rc != ErrorSuccess) {
    SetLastError(rc);
    return false;
  }
  for (const auto& op : operations)
    outcomes.push_back({op, Perform(op)});
  return true;
}

} // namespace platform::host

namespace platform {

bool MoveFileDelayUntilReboot(std::u16string_view from, std::u16string_view to) {
  using namespace host;
  std::u16string ntFrom, ntTo;
  if (from.empty() || !ToNtPath(from, ntFrom) || (!to.empty() && !ToNtPath(to, ntTo))) {
    SetLastError(ErrorInvalidName);
    return false;
  }
  std::string hostFrom;
  if (!MapToHostPath(from, hostFrom))
    return false;
  struct stat st;
  if (::lstat(hostFrom.c_str(), &st) != 0) {
    SetLastError(ErrnoToWindows(errno));
    return false;
  }
  uint32_t rc = ModifyHive(Hive::System, [&](RegistryKey& root, bool& changed) -> uint32_t {
    RegistryKey* key = SessionManagerKey(root, true);
    std::vector<PendingOperation> operations;
    RegistryValue* value = key->FindValue(ValueName);
    if (value)
      operations = DecodePendingOperations(value->data);
    operations.push_back({std::u16string(from), std::u16string(to), false});
    auto data = EncodePendingOperations(operations);
    if (value)
      *value = {value->name, RegMultiSz, std::move(data)};
    else
      key->values.push_back({std::u16string(ValueName), RegMultiSz, std::move(data)});
    key->modified = RegistryNow();
    changed = true;
    return ErrorSuccess;
  });
  if (rc != ErrorSuccess) {
    SetLastError(rc);
    return false;
  }
  return true;
}

} // namespace platform
