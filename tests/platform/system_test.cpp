#include "platform/errors.h"
#include "platform/process.h"
#include "platform/shell_folders.h"
#include "platform/system.h"
#include "support/temp_machine.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace platform;

TEST(System, VersionFollowsHostIni) {
  struct Case {
    int windows, build;
    uint32_t major, minor, reportedBuild;
  } cases[] = {
      {7, 7601, 6, 1, 7601},     {8, 9200, 6, 2, 9200},     {10, 19045, 10, 0, 19045},
      {11, 22631, 10, 0, 22631}, {11, 19045, 10, 0, 22631}, // a build that does not fit
  };
  for (const auto& k : cases) {
    host::HostConfig config;
    config.windows = k.windows;
    config.build = k.build;
    TempMachine machine(true, config);
    OsVersion v = GetOsVersion();
    EXPECT_EQ(v.major, k.major) << k.windows;
    EXPECT_EQ(v.minor, k.minor) << k.windows;
    EXPECT_EQ(v.build, k.reportedBuild) << k.windows;
  }
}

TEST(System, UserAndLanguageComeFromTheMachine) {
  host::HostConfig config;
  config.user = "Анна";
  config.uiLanguage = 1049;
  config.ansiCodePage = 1251;
  TempMachine machine(true, config);
  EXPECT_EQ(GetUserName(), u"Анна");
  EXPECT_EQ(GetUserDefaultUILanguage(), 1049);
  EXPECT_EQ(GetACP(), 1251u);
  EXPECT_TRUE(Is64BitOperatingSystem());
  EXPECT_FALSE(IsWine());
}

// The administrator test answers for the process: an administrator under UAC is no
// administrator until "runas" (or an elevated parent, which the environment carries) elevates
// the process; only a machine without UAC starts every administrator's process elevated.
TEST(System, AdministratorTestFollowsTheProcessElevation) {
  struct Case {
    const char* account;
    bool admin, elevated;
    bool elevatedAtStart; // when started by the user's shell
  } cases[] = {
      {"administrator under UAC", true, false, false},
      {"administrator without UAC", true, true, true},
      {"standard user", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    host::HostConfig config;
    config.admin = c.admin;
    config.elevated = c.elevated;
    TempMachine machine(true, config);
    ::unsetenv("SETUP_HOST_ELEVATED");
    EXPECT_EQ(IsUserAnAdmin(), c.elevatedAtStart);
    ::setenv("SETUP_HOST_ELEVATED", "1", 1); // started through "runas"
    EXPECT_TRUE(IsUserAnAdmin());
    ::unsetenv("SETUP_HOST_ELEVATED");
  }
  // A host.ini written before the key existed describes an administrator under UAC.
  TempMachine machine;
  std::ofstream(machine.Root() + "/host.ini") << "[Machine]\nAdmin=1\n";
  EXPECT_FALSE(IsUserAnAdmin());
}

TEST(System, ExecutablePathIsAWindowsPath) {
  TempMachine machine;
  std::u16string exe = GetModuleFileName();
  EXPECT_TRUE(exe.starts_with(u"Z:\\")) << std::string(exe.begin(), exe.end());
  EXPECT_TRUE(exe.ends_with(u"\\platform_tests"));
}

TEST(ShellFolders, AreThoseOfA32BitProgramOn64BitWindows) {
  TempMachine machine;
  struct Case {
    int id;
    const char16_t* path;
  } cases[] = {
      {CsidlDesktop, u"C:\\Users\\user\\Desktop"},
      {CsidlStartMenu, u"C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
      {CsidlCommonStartMenu, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
      {CsidlCommonPrograms, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
      {CsidlCommonDesktopDirectory, u"C:\\Users\\Public\\Desktop"},
      {CsidlAppData, u"C:\\Users\\user\\AppData\\Roaming"},
      {CsidlProgramFiles, u"C:\\Program Files (x86)"},
      {CsidlProfile, u"C:\\Users\\user"},
      {CsidlSystem, u"C:\\Windows\\SysWOW64"},
  };
  for (const auto& k : cases) {
    std::u16string path;
    ASSERT_TRUE(GetSpecialFolderPath(k.id, path)) << k.id;
    EXPECT_EQ(path, k.path) << k.id;
  }
  std::u16string path;
  EXPECT_FALSE(GetSpecialFolderPath(0x3F, path));
  EXPECT_EQ(GetLastError(), ErrorInvalidParameter);

  std::filesystem::remove_all(machine.DriveC() + "/Users/user/Desktop");
  EXPECT_FALSE(GetSpecialFolderPath(CsidlDesktop, path)); // verified, not created
  EXPECT_EQ(GetLastError(), ErrorFileNotFound);
  EXPECT_TRUE(GetSpecialFolderPath(CsidlDesktop | CsidlFlagDontVerify, path));
  EXPECT_TRUE(GetSpecialFolderPath(CsidlDesktop | CsidlFlagCreate, path));
  EXPECT_TRUE(std::filesystem::is_directory(machine.DriveC() + "/Users/user/Desktop"));
}
