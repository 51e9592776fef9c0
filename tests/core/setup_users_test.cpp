#include "ZUT/Base/file_system.h"
#include "ZUT/Base/shell.h"
#include "core/setup_users.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "support/temp_machine.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace platform;

namespace {

using Users = std::vector<std::pair<std::u16string, std::u16string>>;

Users Populate() {
  Users users;
  TSetupUsers::Populate([&](const std::u16string& name, const std::u16string& folder) {
    users.emplace_back(name, folder);
  });
  return users;
}

const std::u16string ProfileList =
    u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";

void AddProfile(const std::u16string& sid, const std::u16string& imagePath) {
  RegKeyHolder key;
  ASSERT_EQ(RegCreateKeyEx(HKeyLocalMachine, ProfileList + sid, KeyAllAccess, key.Ref()),
            ErrorSuccess);
  ASSERT_EQ(RegWriteString(key.Get(), u"ProfileImagePath", imagePath, RegExpandSz), ErrorSuccess);
}

// The test's profile list entries go before and after it: the Windows registry outlives it.
class SetupUsers : public ::testing::Test {
protected:
  void SetUp() override { RemoveProfiles(); }
  void TearDown() override { RemoveProfiles(); }
  static void RemoveProfiles() {
    for (const char16_t* sid :
         {u"S-1-5-21-1-2-3-1005", u"S-1-5-21-1-2-3-1006.BAK", u"S-1-5-21-1-2-3-1007"})
      RegDeleteTree(HKeyLocalMachine, ProfileList + sid);
  }

  // The current user's name and application-data folder, as the shell reports them.
  static std::pair<std::u16string, std::u16string> CurrentUser() {
#ifdef _WIN32
    std::u16string profile = zut::GetSpecialFolder(CsidlProfile);
    profile.pop_back();
    return {zut::ExtractName(profile), zut::GetSpecialFolder(CsidlAppData)};
#else
    return {u"user", u"C:\\Users\\user\\AppData\\Roaming\\"};
#endif
  }

  TempMachine machine;
};

TEST_F(SetupUsers, CurrentUserFirstThenTheProfileList) {
  Users users = Populate();
  ASSERT_GE(users.size(), 2u);
  auto [name, appData] = CurrentUser();
  EXPECT_EQ(users[0], std::make_pair(name, appData));
  // The current user again, from its own (loaded) hive, without the final backslash; the
  // service profiles have no folder on the machine and are skipped.
  appData.pop_back();
  EXPECT_EQ(users.back(), std::make_pair(name, appData));
}

TEST_F(SetupUsers, BackupEntriesSkippedAndOtherUsersUseTheDefaultTemplate) {
  std::filesystem::create_directories(machine.DriveC() + "/Profiles/anna");
  std::filesystem::create_directories(machine.DriveC() + "/Profiles/old");
  AddProfile(u"S-1-5-21-1-2-3-1005", u"%SystemDrive%\\Profiles\\anna");
  AddProfile(u"S-1-5-21-1-2-3-1006.BAK", u"C:\\Profiles\\old");
  AddProfile(u"S-1-5-21-1-2-3-1007", u"C:\\Profiles\\nobody"); // no folder

  Users users = Populate();
  std::vector<std::u16string> names;
  for (const auto& [name, folder] : users) {
    names.push_back(name);
    if (name == u"anna") {
      EXPECT_EQ(folder, u"C:\\Profiles\\anna\\AppData\\Roaming");
    }
  }
  EXPECT_EQ(std::count(names.begin(), names.end(), u"anna"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"old"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"nobody"), 0);
}

TEST_F(SetupUsers, AppDataWithoutTheProfileVariableIsReportedUnchanged) {
  // The current user's hive is loaded, so its own shell folders are read, not .DEFAULT's.
  const std::u16string shellFolders =
      u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  RegKeyHolder key;
  ASSERT_EQ(RegOpenKeyEx(HKeyCurrentUser, shellFolders, KeyAllAccess, key.Ref()), ErrorSuccess);
  std::u16string previous;
  ASSERT_EQ(RegReadString(key.Get(), u"AppData", previous), ErrorSuccess);
  ASSERT_EQ(RegWriteString(key.Get(), u"AppData", u"D:\\Roaming", RegExpandSz), ErrorSuccess);
  Users users = Populate();
  // The user's own setting again, on the machine that outlives the test.
  ASSERT_EQ(RegWriteString(key.Get(), u"AppData", previous, RegExpandSz), ErrorSuccess);
  EXPECT_EQ(users.back(), std::make_pair(CurrentUser().first, std::u16string(u"D:\\Roaming")));
}

} // namespace
