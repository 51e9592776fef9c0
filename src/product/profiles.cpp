// Profile folders of the player's users, and the profiles an installed version left behind.
#include "product/profiles.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/strings.h"
#include "core/setup.h"
#include "core/setup_users.h"

namespace {

// Version 3 kept its profiles in a folder of its own name; later versions use the product's.
constexpr int32_t FirstVersionWithProductFolder = 4000;

} // namespace

std::u16string TSetupProfileHelper::GetPath(std::u16string_view appDataFolder, int32_t version) {
  if (appDataFolder.empty())
    return SetupInstance->DestPath() + u"Profile\\";
  // The system's profile list gives the other users' folders without the final "\"; without
  // it their profile folder would be a sibling of the application-data folder.
  std::u16string path = zut::IncludeTrailingDelimiter(appDataFolder);
  path += version >= FirstVersionWithProductFolder ? SetupInstance->ProductInfo().GetName()
                                                   : std::u16string(u"KOVA3");
  path += u'\\';
  return path;
}

std::u16string TSetupProfileHelper::GetTargetPath(std::u16string_view appDataFolder) {
  return GetPath(appDataFolder, SetupInstance->ProductInfo().GetVersionId());
}

std::u16string TSetupProfileHelper::GetSourcePath(std::u16string_view appDataFolder) {
  return GetPath(appDataFolder, SetupInstance->ProductInfo().GetInstalledVersion());
}

void TSetupProfileInfoList::Populate() {
  if (SetupInstance->HasFlag(sfPortable)) {
    AddProfile(u"SingleUser", u"");
    return;
  }
  TSetupUsers::Populate(
      [this](const std::u16string& userName, const std::u16string& appDataFolder) {
        AddProfile(userName, appDataFolder);
      });
}

void TSetupProfileInfoList::AddProfile(std::u16string_view userName,
                                       std::u16string_view appDataFolder) {
  std::u16string source = TSetupProfileHelper::GetSourcePath(appDataFolder);
  if (!zut::DirectoryExists(source))
    return;
  // The user enumeration reports the current user twice (from the shell and from the profile
  // list); a second item would back the profile up twice and copy it twice.
  for (const auto& item : items_) {
    if (zut::SameTextLocale(item->SourcePath, source))
      return;
  }
  auto item = std::make_unique<TSetupProfileInfo>();
  item->UserName = userName;
  item->TargetPath = TSetupProfileHelper::GetTargetPath(appDataFolder);
  item->SourcePath = std::move(source);
  items_.push_back(std::move(item));
}

bool ReadUserMode() {
  const std::u16string& dest = SetupInstance->DestPath();
  // Without a destination the name would be taken from the current folder.
  if (dest.empty())
    return false;
  const TZUTIniFile config(dest + u"KOVA.ini");
  return config.ReadBool(u"System", u"UserMode", false);
}
