#include "ZUT/Base/file_system.h"
#include "ZUT/Base/os_version.h"
#include "ZUT/Base/shell.h"
#include "platform/shell_folders.h"
#include "support/temp_machine.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(Shell, SpecialFoldersEndInADelimiterAndFallBackToTemp) {
  TempMachine machine;
  EXPECT_EQ(zut::GetSpecialFolder(platform::CsidlProgramFiles), u"C:\\Program Files (x86)\\");
  EXPECT_EQ(zut::GetSpecialFolder(platform::CsidlAppData), u"C:\\Users\\user\\AppData\\Roaming\\");
  EXPECT_EQ(zut::GetSystemFolder(), u"C:\\Windows\\SysWOW64\\");
  std::filesystem::remove_all(machine.DriveC() + "/Users/Public/Desktop");
  EXPECT_EQ(zut::GetSpecialFolder(platform::CsidlCommonDesktopDirectory), zut::GetTempFolder());
  EXPECT_EQ(zut::FindSpecialFolder(platform::CsidlCommonDesktopDirectory), u"");
  EXPECT_EQ(zut::FindSpecialFolder(platform::CsidlDesktop), u"C:\\Users\\user\\Desktop\\");
  EXPECT_FALSE(zut::DirectoryExists(u"C:\\Users\\Public\\Desktop")); // not created
}

TEST(Shell, VersionTests) {
  struct Case {
    int windows;
    bool win8, win10, win11;
  } cases[] = {{7, false, false, false},
               {8, true, false, false},
               {10, true, true, false},
               {11, true, true, true}};
  for (const auto& k : cases) {
    platform::host::HostConfig config;
    config.windows = k.windows;
    config.build = platform::host::DefaultBuild(k.windows);
    TempMachine machine(true, config);
    EXPECT_EQ(zut::IsWin8OrLater(), k.win8) << k.windows;
    EXPECT_EQ(zut::IsWin10OrLater(), k.win10) << k.windows;
    EXPECT_EQ(zut::IsWin11OrLater(), k.win11) << k.windows;
  }
}

TEST(Shell, ExeFileNameIsTheRunningProgram) {
  TempMachine machine;
  EXPECT_TRUE(zut::GetExeFileName().ends_with(u"\\zut_base_tests"));
  EXPECT_EQ(zut::GetExeFolder() + u"zut_base_tests", zut::GetExeFileName());
}
