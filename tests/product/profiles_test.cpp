// Profile folders and the profiles an installed version left behind, on an emulated machine
// with the current user and other users of the system's profile list.
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/shell.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "product/kova_fixture.h"
#include "product/profiles.h"

#include <filesystem>

namespace {

using namespace kova_test;

// The current user's roaming application data, where the machine keeps it.
std::u16string UserRoaming() {
  return zut::GetSpecialFolder(platform::CsidlAppData);
}

// The emulated machine's profile list and user folders take other users.
#ifndef _WIN32

// Another user of the machine, known only from the system's profile list (not logged on).
void AddOtherUser(TempMachine& machine, const std::string& name, const std::u16string& sid) {
  std::filesystem::create_directories(machine.DriveC() + "/Users/" + name);
  platform::RegKeyHolder key;
  ASSERT_EQ(platform::RegCreateKeyEx(
                platform::HKeyLocalMachine,
                u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + sid,
                platform::KeyAllAccess, key.Ref()),
            platform::ErrorSuccess);
  ASSERT_EQ(platform::RegWriteString(key.Get(), u"ProfileImagePath",
                                     u"C:\\Users\\" + platform::Utf8ToUtf16(name),
                                     platform::RegExpandSz),
            platform::ErrorSuccess);
}

#endif

class ProfilesTest : public KovaFixture {};

TEST_F(ProfilesTest, ProfileFolderByVersionAndMode) {
  Install(u"C:\\Kova\\", 3600);
  CreateKova(u"/AUTO=C:\\Kova");
  struct Case {
    std::u16string_view appData;
    int32_t version;
    std::u16string_view path;
  } cases[] = {
      {u"D:\\Data\\", 4000, u"D:\\Data\\KOVA\\"},
      {u"D:\\Data\\", 3999, u"D:\\Data\\KOVA3\\"},
      {u"D:\\Data\\", 0, u"D:\\Data\\KOVA3\\"},
      // The profile list's folders come without the final "\".
      {u"D:\\Data", 5030, u"D:\\Data\\KOVA\\"},
      {u"", 5030, u"C:\\Kova\\Profile\\"},
      {u"", 0, u"C:\\Kova\\Profile\\"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TSetupProfileHelper::GetPath(c.appData, c.version), c.path)
        << platform::Utf16ToUtf8(c.appData) << " " << c.version;
  EXPECT_EQ(TSetupProfileHelper::GetSourcePath(u"D:\\Data\\"), u"D:\\Data\\KOVA3\\");
  EXPECT_EQ(TSetupProfileHelper::GetTargetPath(u"D:\\Data\\"), u"D:\\Data\\KOVA\\");
}

#ifndef _WIN32
TEST_F(ProfilesTest, EveryUsersOldProfileOnceAndOnlyWhereItExists) {
  const std::u16string UserRoaming = ::UserRoaming();
  AddOtherUser(*machine, "anna", u"S-1-5-21-1-2-3-1005");
  AddOtherUser(*machine, "bert", u"S-1-5-21-1-2-3-1006"); // never ran the player
  Install(u"C:\\Kova\\", 3600);
  WriteFile(UserRoaming + u"KOVA3\\KOVA3.ini");
  WriteFile(u"C:\\Users\\anna\\AppData\\Roaming\\KOVA3\\KOVA3.ini");
  WriteFile(UserRoaming + u"KOVA\\KOVA.ini"); // not the installed version's folder
  CreateKova(u"/AUTO=C:\\Kova");
  ASSERT_TRUE(setup->HasFlag(sfUpdate));

  TSetupProfileInfoList profiles;
  profiles.Populate();
  // The current user is reported by the shell and again by the profile list: one item.
  ASSERT_EQ(profiles.Count(), 2);
  EXPECT_EQ(profiles.Items(0).UserName, u"user");
  EXPECT_EQ(profiles.Items(0).SourcePath, UserRoaming + u"KOVA3\\");
  EXPECT_EQ(profiles.Items(0).TargetPath, UserRoaming + u"KOVA\\");
  EXPECT_EQ(profiles.Items(1).UserName, u"anna");
  EXPECT_EQ(profiles.Items(1).SourcePath, u"C:\\Users\\anna\\AppData\\Roaming\\KOVA3\\");
  EXPECT_EQ(profiles.Items(1).TargetPath, u"C:\\Users\\anna\\AppData\\Roaming\\KOVA\\");

  // The same user reported again with other spelling adds nothing either.
  profiles.AddProfile(u"USER", u"c:\\users\\user\\appdata\\roaming");
  EXPECT_EQ(profiles.Count(), 2);
}
#endif

TEST_F(ProfilesTest, PortableCopyHasOneProfileInItsFolder) {
  Install(u"C:\\Kova\\", 5000, true);
  CreateKova(u"/AUTO=C:\\Kova");
  ASSERT_TRUE(setup->HasFlag(sfPortable));
  const std::u16string userProfile = UserRoaming() + u"KOVA\\";
  WriteFile(userProfile + u"KOVA.ini"); // per-user profiles do not count
  TSetupProfileInfoList none;
  none.Populate();
  EXPECT_EQ(none.Count(), 0);

  WriteFile(u"C:\\Kova\\Profile\\KOVA.ini");
  TSetupProfileInfoList profiles;
  profiles.Populate();
  ASSERT_EQ(profiles.Count(), 1);
  EXPECT_EQ(profiles.Items(0).UserName, u"SingleUser");
  EXPECT_EQ(profiles.Items(0).SourcePath, u"C:\\Kova\\Profile\\");
  EXPECT_EQ(profiles.Items(0).TargetPath, u"C:\\Kova\\Profile\\");
  // Not left for the next test where the machine outlives this one (Windows).
  EXPECT_TRUE(zut::DirectoryDelete(userProfile, true));
}

TEST_F(ProfilesTest, UserModeOfTheInstalledConfiguration) {
  CreateKova(u"/AUTO=C:\\Kova");
  EXPECT_FALSE(ReadUserMode()); // no file
  WriteIni(u"C:\\Kova\\KOVA.ini", u"[System]\r\nVersion=5030\r\n");
  EXPECT_FALSE(ReadUserMode()); // no key
  WriteIni(u"C:\\Kova\\KOVA.ini", u"[System]\r\nUserMode=1\r\n");
  EXPECT_TRUE(ReadUserMode());
  WriteIni(u"C:\\Kova\\KOVA.ini", u"[System]\r\nUserMode=0\r\n");
  EXPECT_FALSE(ReadUserMode());
}

} // namespace
