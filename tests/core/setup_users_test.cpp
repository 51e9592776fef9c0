#include "core/setup_users.h"
#include "platform/errors.h"
#include "platform/registry.h"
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

TEST(SetupUsers, CurrentUserFirstThenTheProfileList) {
  TempMachine machine;
  Users users = Populate();
  ASSERT_GE(users.size(), 2u);
  EXPECT_EQ(users[0], (std::pair<std::u16string, std::u16string>(
                          u"user", u"C:\\Users\\user\\AppData\\Roaming\\")));
  // The current user again, from its own (loaded) hive, without the final backslash; the
  // service profiles have no folder on the machine and are skipped.
  EXPECT_EQ(users.back(), (std::pair<std::u16string, std::u16string>(
                              u"user", u"C:\\Users\\user\\AppData\\Roaming")));
}

TEST(SetupUsers, BackupEntriesSkippedAndOtherUsersUseTheDefaultTemplate) {
  TempMachine machine;
  std::filesystem::create_directories(machine.DriveC() + "/Users/anna");
  std::filesystem::create_directories(machine.DriveC() + "/Users/old");
  AddProfile(u"S-1-5-21-1-2-3-1005", u"%SystemDrive%\\Users\\anna");
  AddProfile(u"S-1-5-21-1-2-3-1006.BAK", u"C:\\Users\\old");
  AddProfile(u"S-1-5-21-1-2-3-1007", u"C:\\Users\\nobody"); // no folder

  Users users = Populate();
  std::vector<std::u16string> names;
  for (const auto& [name, folder] : users) {
    names.push_back(name);
    if (name == u"anna") {
      EXPECT_EQ(folder, u"C:\\Users\\anna\\AppData\\Roaming");
    }
  }
  EXPECT_EQ(std::count(names.begin(), names.end(), u"anna"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"old"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"nobody"), 0);
}

TEST(SetupUsers, AppDataWithoutTheProfileVariableIsReportedUnchanged) {
  TempMachine machine;
  {
    // The current user's hive is loaded, so its own shell folders are read, not .DEFAULT's.
    RegKeyHolder key;
    ASSERT_EQ(RegOpenKeyEx(HKeyCurrentUser,
                           u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                           u"User Shell Folders",
                           KeyAllAccess, key.Ref()),
              ErrorSuccess);
    ASSERT_EQ(RegWriteString(key.Get(), u"AppData", u"D:\\Roaming", RegExpandSz), ErrorSuccess);
  }
  Users users = Populate();
  EXPECT_EQ(users.back(), (std::pair<std::u16string, std::u16string>(u"user", u"D:\\Roaming")));
}

} // namespace
