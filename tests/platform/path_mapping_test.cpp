#include "platform/errors.h"
#include "platform/host/path_mapping.h"
#include "support/temp_machine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;
using platform::host::MapToHostPath;
using platform::host::MapToWindowsPath;

namespace {

std::string Mapped(std::u16string_view path) {
  std::string host;
  if (!MapToHostPath(path, host))
    return "error " + std::to_string(GetLastError());
  return host;
}

} // namespace

TEST(PathMapping, WindowsPathsMapIntoTheMachine) {
  TempMachine machine;
  const std::string c = machine.DriveC();
  std::filesystem::create_directories(c + "/Program Files (x86)/KOVA/Skins");
  struct Case {
    const char16_t* windows;
    std::string host;
  } cases[] = {
      {u"C:\\", c},
      {u"c:\\program files (X86)\\kova\\SKINS\\new.skn",
       c + "/Program Files (x86)/KOVA/Skins/new.skn"},
      {u"C:/Program Files (x86)/KOVA", c + "/Program Files (x86)/KOVA"},
      {u"\\\\?\\C:\\PROGRAM FILES (X86)\\Kova", c + "/Program Files (x86)/KOVA"},
      {u"C:\\Missing\\Deeper\\file.txt", c + "/Missing/Deeper/file.txt"}, // kept for creation
      {u"C:\\..\\..\\..\\etc\\passwd", c + "/etc/passwd"}, // hostile ".." stays on the drive
      {u"\\\\?\\C:\\..\\..\\x", "error 123"},              // an extended path resolves no ".."
      {u"\\\\?\\C:\\Program Files (x86)\\.\\KOVA", "error 123"},
      {u"\\\\?\\C:\\Program Files (x86)/KOVA", "error 123"}, // nor turns "/" into "\"
      {u"Z:\\", "/"},
      {u"Z:\\ETC\\..\\etc\\PASSWD", "/etc/passwd"},
      {u"/usr/bin", "/usr/bin"}, // Linux paths pass as they are
      {u"Q:\\file", "error 3"},  // no such drive
      {u"", "error 3"},
      {u"\\\\server\\share\\f", "error 3"}, // no network share on this machine
      {u"\\\\.\\pipe\\x", "error 3"},
      {u"C:\\a?b", "error 123"},
      {u"C:\\file.txt:stream", "error 123"},
  };
  for (const auto& k : cases)
    EXPECT_EQ(Mapped(k.windows), k.host);
}

TEST(PathMapping, PrefersTheExactNameAndResolvesSharesThroughDosdevices) {
  TempMachine machine;
  const std::string c = machine.DriveC();
  std::filesystem::create_directories(c + "/Data");
  std::filesystem::create_directories(c + "/DATA");
  EXPECT_EQ(Mapped(u"C:\\DATA"), c + "/DATA");
  EXPECT_EQ(Mapped(u"C:\\data"), c + "/DATA"); // several match: the first in byte order

  std::filesystem::create_directories(machine.Root() + "/dosdevices/unc/Server");
  std::filesystem::create_directory_symlink(machine.Outside(),
                                            machine.Root() + "/dosdevices/unc/Server/Share");
  EXPECT_EQ(Mapped(u"\\\\SERVER\\share\\x.txt"), machine.Outside() + "/x.txt");
  EXPECT_EQ(Mapped(u"\\\\?\\UNC\\server\\Share\\x.txt"), machine.Outside() + "/x.txt");
}

TEST(PathMapping, ALongPathWorksThroughTheExtendedForm) {
  TempMachine machine;
  std::u16string windows = u"\\\\?\\C:";
  std::string host = machine.DriveC();
  for (int i = 0; i < 30; ++i) {
    windows += u"\\Folder" + std::u16string(1, u'A' + i % 26) + u"xx";
    host += "/Folder" + std::string(1, 'A' + i % 26) + "xx";
  }
  ASSERT_GT(windows.size(), 300u);
  EXPECT_EQ(Mapped(windows), host);
}

TEST(PathMapping, LinuxPathsMapBackToTheDeepestDrive) {
  TempMachine machine;
  struct Case {
    std::string host;
    const char16_t* windows;
  } cases[] = {
      {machine.DriveC() + "/Users", u"C:\\Users"},
      {machine.DriveC() + "/Users/../Windows/./System32", u"C:\\Windows\\System32"},
      {machine.DriveC(), u"C:\\"},
      {machine.Root() + "/dosdevices/c:/Windows", u"C:\\Windows"}, // through the link
      {machine.DriveC() + "/not/there/yet", u"C:\\not\\there\\yet"},
      {"/etc/passwd", u"Z:\\etc\\passwd"},
      {"/", u"Z:\\"},
  };
  for (const auto& k : cases) {
    std::u16string windows;
    ASSERT_TRUE(MapToWindowsPath(k.host, windows)) << k.host;
    EXPECT_EQ(windows, k.windows) << k.host;
  }
  std::filesystem::remove(machine.Root() + "/dosdevices/z:");
  std::u16string windows;
  EXPECT_FALSE(MapToWindowsPath("/etc", windows));
  EXPECT_EQ(GetLastError(), ErrorPathNotFound);
}

TEST(PathMapping, AMachineIsCreatedOnFirstUse) {
  TempMachine machine(false);
  EXPECT_EQ(Mapped(u"C:\\Windows\\SysWOW64"), machine.DriveC() + "/Windows/SysWOW64");
  struct stat st;
  EXPECT_EQ(::stat((machine.DriveC() + "/Users/user/AppData/Local/Temp").c_str(), &st), 0);
  EXPECT_EQ(::stat((machine.Root() + "/host.ini").c_str(), &st), 0);
}
