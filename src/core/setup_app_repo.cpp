// The Uninstall key of the product: registration, look-up in both registry views, removal.
#include "core/setup_app_repo.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/format.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/system.h"

#include <vector>

namespace {

using namespace platform;

constexpr std::u16string_view UninstallKey =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::u16string ReadStringOrEmpty(HKey key, std::u16string_view name) {
  std::u16string value;
  if (RegReadString(key, name, value) != ErrorSuccess)
    value.clear();
  return value;
}

// The installation folder one key names: "InstallPath", else the folder of "UninstallString",
// else the folder of "DisplayIcon"; the first that exists wins, the last one is returned anyway.
bool FindInView(const std::u16string& keyPath, uint32_t view, std::u16string& folder) {
  RegKeyHolder key;
  if (RegOpenKeyEx(HKeyLocalMachine, keyPath, KeyRead | view, key.Ref()) != ErrorSuccess)
    return false;
  folder = zut::IncludeTrailingDelimiter(ReadStringOrEmpty(key.Get(), u"InstallPath"));
  if (zut::DirectoryExists(folder))
    return true;
  folder = zut::ExtractFolder(ReadStringOrEmpty(key.Get(), u"UninstallString"));
  if (zut::DirectoryExists(folder))
    return true;
  folder = zut::ExtractFolder(ReadStringOrEmpty(key.Get(), u"DisplayIcon"));
  return zut::DirectoryExists(folder);
}

// Deletes parent\name after its subkeys, each of them the same way. Names are collected before
// deleting so that the enumeration does not shift under the deletes.
void DeleteKeyDepthFirst(HKey parent, const std::u16string& name) {
  {
    RegKeyHolder key;
    if (RegOpenKeyEx(parent, name, KeyRead | KeyDelete, key.Ref()) != ErrorSuccess)
      return;
    std::vector<std::u16string> subKeys;
    std::u16string subKey;
    for (uint32_t index = 0; RegEnumKeyEx(key.Get(), index, subKey) == ErrorSuccess; ++index)
      subKeys.push_back(subKey);
    for (const std::u16string& child : subKeys)
      DeleteKeyDepthFirst(key.Get(), child);
  }
  RegDeleteKeyEx(parent, name);
}

std::u16string LocalDateText() {
  const platform::LocalDateTime now = platform::GetLocalTime();
  return zut::Format(u"%.4d%.2d%.2d", {int(now.year), int(now.month), int(now.day)});
}

} // namespace

std::u16string TSetupAppRepo::KeyPath(std::u16string_view name) {
  std::u16string keyName;
  for (char16_t c : name)
    if (c != u' ')
      keyName += c;
  if (keyName.empty())
    return {};
  return std::u16string(UninstallKey) + keyName;
}

bool TSetupAppRepo::Find(std::u16string_view name, std::u16string& folder) {
  folder.clear();
  std::u16string keyPath = KeyPath(name);
  if (keyPath.empty())
    return false;
  return FindInView(keyPath, 0, folder) || FindInView(keyPath, KeyWow64_64Key, folder);
}

void TSetupAppRepo::Register(std::u16string_view name, std::u16string_view uninstallerPath,
                             std::u16string_view homePage, std::u16string_view publisher,
                             std::u16string_view versionNo) {
  std::u16string keyPath = KeyPath(name);
  if (keyPath.empty())
    return;
  Unregister(name);
  RegKeyHolder key;
  if (RegCreateKeyEx(HKeyLocalMachine, keyPath, KeyAllAccess, key.Ref()) != ErrorSuccess)
    return;
  // Single writes that fail leave the value out: the entry is informational and the
  // uninstaller does not depend on it.
  RegWriteDword(key.Get(), u"NoModify", 1);
  RegWriteDword(key.Get(), u"NoRepair", 1);
  RegWriteString(key.Get(), u"DisplayIcon", uninstallerPath);
  RegWriteString(key.Get(), u"DisplayName", name);
  RegWriteString(key.Get(), u"DisplayVersion", versionNo);
  RegWriteString(key.Get(), u"InstallDate", LocalDateText());
  RegWriteString(key.Get(), u"InstallPath", zut::ExtractFolder(uninstallerPath));
  RegWriteString(key.Get(), u"Publisher", publisher);
  RegWriteString(key.Get(), u"UninstallString", uninstallerPath);
  RegWriteString(key.Get(), u"URLInfoAbout", homePage);
}

void TSetupAppRepo::Unregister(std::u16string_view name) {
  std::u16string keyPath = KeyPath(name);
  if (keyPath.empty())
    return;
  DeleteKeyDepthFirst(HKeyLocalMachine, keyPath);
}
