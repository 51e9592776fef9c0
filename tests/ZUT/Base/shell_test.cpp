#include "ZUT/Base/file_system.h"
#include "ZUT/Base/os_version.h"
#include "ZUT/Base/shell.h"
#include "ZUT/Base/strings.h"
#include "platform/shell_folders.h"
#include "platform/text.h"
#include "support/temp_machine.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(Shell, SpecialFoldersEndInADelimiterAndFallBackToTemp) {
  TempMachine machine;
#ifdef _WIN32
  // Wine names its folders in lower case and the profile after the Linux user.
  const std::u16string profile = zut::UpperCase(zut::GetSpecialFolder(platform::CsidlProfile));
  EXPECT_TRUE(profile.starts_with(u"C:\\USERS\\")) << platform::Utf16ToUtf8(profile);
  EXPECT_EQ(zut::UpperCase(zut::GetSpecialFolder(platform::CsidlProgramFiles)),
            u"C:\\PROGRAM FILES (X86)\\");
  EXPECT_EQ(zut::UpperCase(zut::GetSpecialFolder(platform::CsidlAppData)),
            profile + u"APPDATA\\ROAMING\\");
  EXPECT_EQ(zut::UpperCase(zut::GetSystemFolder()), u"C:\\WINDOWS\\SYSWOW64\\");
  EXPECT_EQ(zut::FindSpecialFolder(platform::CsidlDesktop),
            zut::GetSpecialFolder(platform::CsidlProfile) + u"Desktop\\");
  const std::string publicDesktop = "C:/users/Public/Desktop";
  ASSERT_TRUE(std::filesystem::is_directory(publicDesktop));
  std::filesystem::rename(publicDesktop, machine.Outside() + "/Desktop");
#else
  EXPECT_EQ(zut::GetSpecialFolder(platform::CsidlProgramFiles), u"C:\\Program Files (x86)\\");
  EXPECT_EQ(zut::GetSpecialFolder(platform::CsidlAppData), u"C:\\Users\\user\\AppData\\Roaming\\");
  EXPECT_EQ(zut::GetSystemFolder(), u"C:\\Windows\\SysWOW64\\");
  EXPECT_EQ(zut::FindSpecialFolder(platform::CsidlDesktop), u"C:\\Users\\user\\Desktop\\");
  std::filesystem::remove_all(machine.DriveC() + "/Users/Public/Desktop");
#endif
  EXPECT_EQ(zut::GetSpecialFolder(platform::CsidlCommonDesktopDirectory), zut::GetTempFolder());
  EXPECT_EQ(zut::FindSpecialFolder(platform::CsidlCommonDesktopDirectory), u"");
  EXPECT_FALSE(zut::DirectoryExists(u"C:\\Users\\Public\\Desktop")); // not created
#ifdef _WIN32
  std::filesystem::rename(machine.Outside() + "/Desktop", publicDesktop); // the prefix's again
#endif
}

#ifndef _WIN32 // the emulated machine plays each Windows version; the prefix is one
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

#endif

TEST(Shell, ExeFileNameIsTheRunningProgram) {
  TempMachine machine;
#ifdef _WIN32
  const std::u16string name = u"zut_base_tests.exe";
#else
  const std::u16string name = u"zut_base_tests";
#endif
  EXPECT_TRUE(zut::GetExeFileName().ends_with(u"\\" + name));
  EXPECT_EQ(zut::GetExeFolder() + name, zut::GetExeFileName());
}
