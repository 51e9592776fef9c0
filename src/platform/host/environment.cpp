// The emulated process environment and the expansion of %VARIABLES%.
#include "platform/host/environment.h"

#include "platform/errors.h"
#include "platform/host/registry_file.h"
#include "platform/registry.h"

namespace platform::host {
namespace {

const std::u16string* Find(const EnvironmentBlock& block, std::u16string_view name) {
  for (const auto& [key, value] : block)
    if (CompareRegistryNames(key, name) == 0)
      return &value;
  return nullptr;
}

void Set(EnvironmentBlock& block, std::u16string_view name, std::u16string value) {
  for (auto& [key, existing] : block)
    if (CompareRegistryNames(key, name) == 0) {
      existing = std::move(value);
      return;
    }
  block.emplace_back(std::u16string(name), std::move(value));
}

// Reads a string value; a missing key or value leaves the block as it is.
uint32_t ReadInto(EnvironmentBlock& block, HKey root, std::u16string_view path,
                  std::u16string_view valueName, std::u16string_view variable, uint32_t view) {
  HKey key;
  uint32_t rc = RegOpenKeyEx(root, path, KeyRead | view, key);
  if (rc == ErrorFileNotFound)
    return ErrorSuccess;
  if (rc != ErrorSuccess)
    return rc;
  std::u16string value;
  rc = RegReadString(key, valueName, value);
  RegCloseKey(key);
  if (rc == ErrorSuccess)
    Set(block, variable, ExpandWith(block, value));
  return rc == ErrorFileNotFound || rc == ErrorUnsupportedType ? ErrorSuccess : rc;
}

// Adds every string value of a key: plain strings first, then the expandable ones, which may
// name the former (Windows sets them in this order too). `appendPath` joins Path to the one
// already set.
uint32_t AddKey(EnvironmentBlock& block, HKey root, std::u16string_view path, bool appendPath) {
  HKey key;
  uint32_t rc = RegOpenKeyEx(root, path, KeyRead, key);
  if (rc == ErrorFileNotFound)
    return ErrorSuccess;
  if (rc != ErrorSuccess)
    return rc;
  for (uint32_t pass : {RegSz, RegExpandSz}) {
    std::u16string name;
    uint32_t type;
    std::vector<uint8_t> data;
    for (uint32_t i = 0; (rc = RegEnumValue(key, i, name, &type, &data)) == ErrorSuccess; ++i) {
      if (type != pass)
        continue;
      std::u16string value = ExpandWith(block, RegDataToString(data));
      const std::u16string* existing = Find(block, name);
      if (appendPath && existing && CompareRegistryNames(name, u"Path") == 0)
        value = *existing + (existing->empty() || existing->back() == u';' ? u"" : u";") + value;
      Set(block, name, std::move(value));
    }
    if (rc != ErrorNoMoreItems)
      break;
    rc = ErrorSuccess;
  }
  RegCloseKey(key);
  return rc;
}

} // namespace

std::u16string ExpandWith(const EnvironmentBlock& block, std::u16string_view source) {
  std::u16string out;
  size_t pos = 0;
  while (pos < source.size()) {
    size_t open = source.find(u'%', pos);
    if (open == std::u16string_view::npos) {
      out.append(source.substr(pos));
      break;
    }
    out.append(source.substr(pos, open - pos));
    size_t close = source.find(u'%', open + 1);
    if (close == std::u16string_view::npos) {
      out.append(source.substr(open));
      break;
    }
    const std::u16string* value =
        close > open + 1 ? Find(block, source.substr(open + 1, close - open - 1)) : nullptr;
    if (value)
      out += *value;
    else
      out.append(source.substr(open, close - open + 1));
    pos = close + 1;
  }
  return out;
}

bool MachineEnvironment(EnvironmentBlock& block) {
  block.clear();
  Set(block, u"SystemDrive", u"C:");
  Set(block, u"SystemRoot", u"C:\\Windows");
  const std::u16string_view currentVersion = u"Software\\Microsoft\\Windows\\CurrentVersion";
  const std::u16string_view profiles =
      u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
  struct Read {
    HKey root;
    std::u16string_view path, value, variable;
    uint32_t view;
  };
  // A 32-bit process sees the 32-bit program folders as ProgramFiles and CommonProgramFiles.
  const Read reads[] = {
      {HKeyLocalMachine, u"Software\\Microsoft\\Windows NT\\CurrentVersion", u"SystemRoot",
       u"SystemRoot", KeyWow64_64Key},
      {HKeyLocalMachine, currentVersion, u"ProgramFilesDir", u"ProgramFiles", KeyWow64_32Key},
      {HKeyLocalMachine, currentVersion, u"ProgramFilesDir (x86)", u"ProgramFiles(x86)",
       KeyWow64_64Key},
      {HKeyLocalMachine, currentVersion, u"ProgramFilesDir", u"ProgramW6432", KeyWow64_64Key},
      {HKeyLocalMachine, currentVersion, u"CommonFilesDir", u"CommonProgramFiles", KeyWow64_32Key},
      {HKeyLocalMachine, currentVersion, u"CommonFilesDir (x86)", u"CommonProgramFiles(x86)",
       KeyWow64_64Key},
      {HKeyLocalMachine, currentVersion, u"CommonFilesDir", u"CommonProgramW6432", KeyWow64_64Key},
      {HKeyLocalMachine, profiles, u"ProgramData", u"ALLUSERSPROFILE", 0},
      {HKeyLocalMachine, profiles, u"ProgramData", u"ProgramData", 0},
      {HKeyLocalMachine, profiles, u"Public", u"PUBLIC", 0},
      {HKeyLocalMachine, u"System\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
       u"ComputerName", u"COMPUTERNAME", 0},
  };
  uint32_t rc = ErrorSuccess;
  for (const auto& r : reads)
    if ((rc = ReadInto(block, r.root, r.path, r.value, r.variable, r.view)) != ErrorSuccess)
      break;
  if (rc == ErrorSuccess)
    rc = AddKey(block, HKeyLocalMachine,
                u"System\\CurrentControlSet\\Control\\Session Manager\\Environment", false);
  if (rc == ErrorSuccess)
    rc = AddKey(block, HKeyCurrentUser, u"Volatile Environment", false);
  if (rc == ErrorSuccess)
    rc = AddKey(block, HKeyCurrentUser, u"Environment", true);
  if (rc != ErrorSuccess) {
    SetLastError(rc);
    return false;
  }
  return true;
}

} // namespace platform::host

namespace platform {

bool ExpandEnvironmentStrings(std::u16string_view source, std::u16string& expanded) {
  host::EnvironmentBlock block;
  if (!host::MachineEnvironment(block))
    return false;
  expanded = host::ExpandWith(block, source);
  return true;
}

} // namespace platform
