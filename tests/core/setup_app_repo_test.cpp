#include "core/setup_app_repo.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "support/temp_machine.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace platform;

namespace {

const std::u16string Key = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KOVAPlayer";

class AppRepoTest : public ::testing::Test {
protected:
  // The Windows registry outlives the test: the entry goes from both views before and after.
  void SetUp() override { RemoveEntry(); }
  void TearDown() override { RemoveEntry(); }
  static void RemoveEntry() {
    for (uint32_t view : {KeyWow64_32Key, KeyWow64_64Key}) {
      RegKeyHolder uninstall;
      if (RegOpenKeyEx(HKeyLocalMachine, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                       KeyAllAccess | view, uninstall.Ref()) == ErrorSuccess)
        RegDeleteTree(uninstall.Get(), u"KOVAPlayer");
    }
  }

  TempMachine machine;

  // C:\<name>\ created on the machine.
  std::u16string MakeFolder(const std::string& name) {
    std::filesystem::create_directories(machine.DriveC() + "/" + name);
    return u"C:\\" + std::u16string(name.begin(), name.end()) + u"\\";
  }
  std::u16string Read(std::u16string_view keyPath, std::u16string_view value, uint32_t view = 0) {
    RegKeyHolder key;
    std::u16string text;
    if (RegOpenKeyEx(HKeyLocalMachine, keyPath, KeyRead | view, key.Ref()) != ErrorSuccess ||
        RegReadString(key.Get(), value, text) != ErrorSuccess)
      return u"<missing>";
    return text;
  }
  void Write(std::u16string_view keyPath, std::u16string_view value, std::u16string_view text,
             uint32_t view = 0) {
    RegKeyHolder key;
    ASSERT_EQ(RegCreateKeyEx(HKeyLocalMachine, keyPath, KeyAllAccess | view, key.Ref()),
              ErrorSuccess);
    ASSERT_EQ(RegWriteString(key.Get(), value, text), ErrorSuccess);
  }
  bool KeyExists(std::u16string_view keyPath, uint32_t view = 0) {
    RegKeyHolder key;
    return RegOpenKeyEx(HKeyLocalMachine, keyPath, KeyRead | view, key.Ref()) == ErrorSuccess;
  }
};

TEST_F(AppRepoTest, RegisterWritesTheEntryUnderTheNameWithoutBlanks) {
  std::u16string dest = MakeFolder("KOVA Player");
  TSetupAppRepo::Register(u"KOVA Player", dest + u"Uninstall.exe", u"https://kova.example/",
                          u"KOVA Team", u"5.30");
  EXPECT_EQ(Read(Key, u"DisplayName"), u"KOVA Player");
  EXPECT_EQ(Read(Key, u"DisplayIcon"), dest + u"Uninstall.exe");
  EXPECT_EQ(Read(Key, u"UninstallString"), dest + u"Uninstall.exe");
  EXPECT_EQ(Read(Key, u"InstallPath"), dest);
  EXPECT_EQ(Read(Key, u"DisplayVersion"), u"5.30");
  EXPECT_EQ(Read(Key, u"Publisher"), u"KOVA Team");
  EXPECT_EQ(Read(Key, u"URLInfoAbout"), u"https://kova.example/");
  EXPECT_EQ(Read(Key, u"InstallDate").size(), 8u);
  RegKeyHolder key;
  ASSERT_EQ(RegOpenKeyEx(HKeyLocalMachine, Key, KeyRead, key.Ref()), ErrorSuccess);
  uint32_t flag = 0;
  ASSERT_EQ(RegReadDword(key.Get(), u"NoModify", flag), ErrorSuccess);
  EXPECT_EQ(flag, 1u);
#ifndef _WIN32
  // The emulated registry keeps values in the order they were written. Windows promises no
  // order for RegEnumValue (Wine sorts by name), so this holds for the emulation only.
  std::u16string first;
  ASSERT_EQ(RegEnumValue(key.Get(), 0, first), ErrorSuccess);
  EXPECT_EQ(first, u"NoModify");
#endif
  // A 32-bit program's entry lives in the 32-bit view only.
  EXPECT_FALSE(KeyExists(Key, KeyWow64_64Key));

  std::u16string folder;
  EXPECT_TRUE(TSetupAppRepo::Find(u"KOVA Player", folder));
  EXPECT_EQ(folder, dest);
}

TEST_F(AppRepoTest, RegisterTwiceLeavesOnlyTheLastRegistration) {
  TSetupAppRepo::Register(u"KOVA Player", u"C:\\Old\\Uninstall.exe", u"a", u"b", u"1");
  Write(Key + u"\\Sub\\Deeper", u"X", u"1");
  Write(Key, u"Extra", u"1");
  TSetupAppRepo::Register(u"KOVA Player", u"C:\\New\\Uninstall.exe", u"c", u"d", u"2");
  EXPECT_EQ(Read(Key, u"DisplayIcon"), u"C:\\New\\Uninstall.exe");
  EXPECT_EQ(Read(Key, u"Extra"), u"<missing>");
  EXPECT_FALSE(KeyExists(Key + u"\\Sub"));
}

TEST_F(AppRepoTest, UnregisterRemovesNestedKeysAndToleratesMissingOnes) {
  Write(Key + u"\\A\\B\\C", u"X", u"1");
  Write(Key + u"\\D", u"X", u"1");
  TSetupAppRepo::Unregister(u"KOVA Player");
  EXPECT_FALSE(KeyExists(Key));
  TSetupAppRepo::Unregister(u"KOVA Player"); // missing: nothing happens
  TSetupAppRepo::Unregister(u"   ");         // empty key name: nothing, not the Uninstall key
  EXPECT_TRUE(KeyExists(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
}

TEST_F(AppRepoTest, FindFallsBackThroughTheValuesAndTheViews) {
  std::u16string a = MakeFolder("A"), b = MakeFolder("B");
  struct Case {
    const char* what;
    std::u16string installPath, uninstallString, displayIcon;
    bool found;
    std::u16string folder;
  } cases[] = {
      {"install path without backslash", u"C:\\A", u"", u"", true, a},
      {"deleted install path", u"C:\\Gone\\", b + u"Uninstall.exe", u"", true, b},
      {"quoted uninstall string", u"", u"\"" + b + u"Uninstall.exe\"", a + u"x.ico", true, a},
      {"nothing exists", u"C:\\Gone\\", u"C:\\Gone2\\u.exe", u"C:\\Gone3\\i.ico", false,
       u"C:\\Gone3\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSetupAppRepo::Unregister(u"KOVA Player");
    Write(Key, u"InstallPath", c.installPath);
    Write(Key, u"UninstallString", c.uninstallString);
    Write(Key, u"DisplayIcon", c.displayIcon);
    std::u16string folder;
    EXPECT_EQ(TSetupAppRepo::Find(u"KOVA Player", folder), c.found);
    EXPECT_EQ(folder, c.folder);
  }
}

TEST_F(AppRepoTest, FindLooksInThe64BitViewWhenThe32BitOneHasNoFolder) {
  std::u16string a = MakeFolder("A"), b = MakeFolder("B");
  std::u16string folder;
  EXPECT_FALSE(TSetupAppRepo::Find(u"KOVA Player", folder));
  Write(Key, u"InstallPath", b, KeyWow64_64Key);
  EXPECT_TRUE(TSetupAppRepo::Find(u"KOVA Player", folder));
  EXPECT_EQ(folder, b);
  // The default view wins when its folder exists, and is skipped when it does not.
  Write(Key, u"InstallPath", a);
  EXPECT_TRUE(TSetupAppRepo::Find(u"KOVA Player", folder));
  EXPECT_EQ(folder, a);
  Write(Key, u"InstallPath", u"C:\\Gone\\");
  EXPECT_TRUE(TSetupAppRepo::Find(u"KOVA Player", folder));
  EXPECT_EQ(folder, b);
}

} // namespace
