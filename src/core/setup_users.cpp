// The current user from the shell's folders; the other users from the profile list and the
// users' shell-folder keys (or the .DEFAULT template for users not logged on).
#include "core/setup_users.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/shell.h"
#include "ZUT/Base/strings.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"

#include <vector>

namespace {

using namespace platform;

constexpr std::u16string_view ProfileListKey =
    u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";
constexpr std::u16string_view UserShellFoldersKey =
    u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders\\";
constexpr std::u16string_view UserProfileVariable = u"%USERPROFILE%";
// Windows' limit for ExpandEnvironmentStrings' result.
constexpr size_t MaxExpandedLength = 65535;

std::u16string LastComponent(std::u16string_view path) {
  while (!path.empty() && path.back() == u'\\')
    path.remove_suffix(1);
  return zut::ExtractName(path);
}

// Every occurrence of %USERPROFILE%, in any case, replaced by profile.
std::u16string ReplaceUserProfile(const std::u16string& text, const std::u16string& profile) {
  std::u16string result;
  size_t position = 0;
  while (position < text.size()) {
    if (text.size() - position >= UserProfileVariable.size() &&
        zut::SameTextLocale(std::u16string_view(text).substr(position, UserProfileVariable.size()),
                            UserProfileVariable)) {
      result += profile;
      position += UserProfileVariable.size();
    } else {
      result += text[position++];
    }
  }
  return result;
}

// The application-data folder of profile list entry sid; empty when the entry is skipped.
void ReportProfile(HKey profileList, const std::u16string& sid,
                   const TSetupUsers::TCallback& callback) {
  if (zut::EndsText(u".bak", sid))
    return;
  std::u16string imagePath;
  {
    RegKeyHolder key;
    if (RegOpenKeyEx(profileList, sid, KeyRead, key.Ref()) == ErrorSuccess &&
        RegReadString(key.Get(), u"ProfileImagePath", imagePath) != ErrorSuccess)
      imagePath.clear();
  }
  std::u16string profile;
  if (!ExpandEnvironmentStrings(imagePath, profile) || profile.size() > MaxExpandedLength ||
      !zut::DirectoryExists(profile))
    return;

  RegKeyHolder shellFolders;
  if (RegOpenKeyEx(HKeyUsers, sid + std::u16string(UserShellFoldersKey), KeyRead,
                   shellFolders.Ref()) != ErrorSuccess &&
      RegOpenKeyEx(HKeyUsers, u".DEFAULT" + std::u16string(UserShellFoldersKey), KeyRead,
                   shellFolders.Ref()) != ErrorSuccess)
    return;
  std::u16string appData;
  if (RegReadString(shellFolders.Get(), u"AppData", appData) != ErrorSuccess)
    appData.clear();
  appData = ReplaceUserProfile(appData, profile);
  if (!appData.empty())
    callback(LastComponent(profile), appData);
}

} // namespace

void TSetupUsers::Populate(const TCallback& callback) {
  callback(LastComponent(zut::GetSpecialFolder(CsidlProfile)), zut::GetSpecialFolder(CsidlAppData));

  RegKeyHolder profileList;
  if (RegOpenKeyEx(HKeyLocalMachine, ProfileListKey, KeyRead, profileList.Ref()) != ErrorSuccess)
    return;
  // Collected first: the callback may write to the registry.
  std::vector<std::u16string> sids;
  std::u16string sid;
  for (uint32_t index = 0;; ++index) {
    uint32_t error = RegEnumKeyEx(profileList.Get(), index, sid, 261);
    if (error == ErrorMoreData)
      continue; // not a security identifier: longer than any profile entry can be
    if (error != ErrorSuccess)
      break;
    sids.push_back(sid);
  }
  for (const std::u16string& entry : sids)
    ReportProfile(profileList.Get(), entry, callback);
}
