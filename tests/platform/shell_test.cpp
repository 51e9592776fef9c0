#include "machine_fixture.h"
#include "platform/errors.h"
#include "platform/host/machine_log.h"
#include "platform/host/shell_link.h"
#include "platform/shell.h"
#include "platform/text.h"

#include <fstream>
#include <sstream>

using namespace platform;

namespace {

// Writes "<elevated>|<own command line>" into the file named by its first argument.
int RecordRole(const std::vector<std::string>& args) {
  const char* elevated = std::getenv("SETUP_HOST_ELEVATED");
  std::ofstream(args.at(0)) << (elevated ? elevated : "") << "|" << Utf16ToUtf8(GetCommandLine());
  return 0;
}

const bool recordRole = RunChildRoleIfAsked("record", RecordRole);

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Shell : public MachineTest {
protected:
  // The test binary installed as C:\Setup\Setup.exe.
  std::u16string InstallSetup() {
    auto folder = DriveC() / "Setup";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file("/proc/self/exe", folder / "Setup.exe");
    return u"C:\\Setup\\Setup.exe";
  }
};

} // namespace

TEST_F(Shell, RunasStartsAnElevatedCopy) {
  StandardUser();
  std::u16string setup = InstallSetup();
  std::string result = Root() + "/result.txt";
  ShellExecuteInfo info;
  info.verb = u"runas";
  info.file = setup;
  info.parameters = u"--kova-child record " + Utf8ToUtf16(result);
  info.keepProcess = true;
  ASSERT_TRUE(ShellExecuteEx(info)) << GetLastError();
  ASSERT_TRUE(info.process);
  ASSERT_EQ(MsgWaitForObjects(std::vector<Waitable*>{info.process.get()}, 10000), WaitObject0);
  EXPECT_EQ(ReadText(result), "1|\"C:\\Setup\\Setup.exe\" --kova-child record " + result);
  auto log = LogRecords(platform::host::MachineLogKind::Shell);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0][0], u"runas");
  EXPECT_EQ(log[0][4].substr(0, 8), u"started ");
  EXPECT_EQ(log[0].back(), u"user") << "the caller was not elevated";
}

TEST_F(Shell, RefusedElevationIsCancelledAndStartsNothing) {
  std::u16string setup = InstallSetup();
  StandardUser(false);
  EXPECT_LE(ShellExecute(u"runas", setup, u"--kova-child record x", u"", SwShowNormal), 32);
  ShellExecuteInfo info;
  info.verb = u"runas";
  info.file = setup;
  EXPECT_FALSE(ShellExecuteEx(info));
  EXPECT_EQ(GetLastError(), ErrorCancelled);
  EXPECT_TRUE(LogRecords(platform::host::MachineLogKind::Process).empty());
  auto log = LogRecords(platform::host::MachineLogKind::Shell);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1][4], u"cancelled");
}

TEST_F(Shell, OpenOfDocumentsUrlsAndTheShellIsLoggedAndMissingFilesFail) {
  DriveC();
  std::ofstream(DriveC() / "readme.txt") << "hello";
  struct Case {
    const char16_t* file;
    const char16_t* parameters;
    intptr_t expected; // 0: success (> 32)
    const char16_t* outcome;
  } cases[] = {
      {u"C:\\readme.txt", u"", 0, u"opened"},
      {u"https://example.invalid/kova", u"", 0, u"opened"},
      {u"Explorer.exe", u"https://example.invalid/help", 0, u"opened by the shell"},
      {u"C:\\missing.txt", u"", SeErrFileNotFound, u"failed 2"},
      {u"C:\\no\\such\\folder.txt", u"", SeErrPathNotFound, u"failed 3"},
  };
  for (const auto& c : cases) {
    intptr_t result = ShellExecute(u"open", c.file, c.parameters, u"", SwShow);
    if (c.expected == 0)
      EXPECT_GT(result, 32) << Utf16ToUtf8(c.file);
    else
      EXPECT_EQ(result, c.expected) << Utf16ToUtf8(c.file);
  }
  auto log = LogRecords(platform::host::MachineLogKind::Shell);
  ASSERT_EQ(log.size(), std::size(cases));
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i][1], cases[i].file);
    EXPECT_EQ(log[i][4], cases[i].outcome);
  }
}

TEST_F(Shell, AssociationNoticeIsLogged) {
  SHChangeNotify(ShcneAssocChanged, ShcnfFlush);
  auto log = LogRecords(platform::host::MachineLogKind::Association);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0][0], u"SHCNE_ASSOCCHANGED");
  EXPECT_EQ(log[0][1], u"0x1000");
}

TEST_F(Shell, LinksRoundTripInTheShellLinkFormat) {
  auto folder = DriveC() / "Program Files" / "KOVA";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "KOVA.exe") << "player";
  std::filesystem::create_directories(DriveC() / "Users" / "Public" / "Desktop");
  std::u16string link = u"C:\\Users\\Public\\Desktop\\KOVA.lnk";
  ASSERT_TRUE(SaveShellLink(link, u"C:\\Program Files\\KOVA\\KOVA.exe"));
  std::u16string target;
  ASSERT_TRUE(LoadShellLinkTarget(link, target));
  EXPECT_EQ(target, u"C:\\Program Files\\KOVA\\KOVA.exe");

  std::string bytes = ReadText(DriveC() / "Users" / "Public" / "Desktop" / "KOVA.lnk");
  ASSERT_GE(bytes.size(), 76u);
  const unsigned char header[] = {0x4C, 0, 0, 0, 0x01, 0x14, 0x02, 0,    0,    0, 0, 0,
                                  0xC0, 0, 0, 0, 0,    0,    0,    0x46, 0x82, 0, 0, 0};
  EXPECT_EQ(bytes.substr(0, sizeof header),
            std::string(reinterpret_cast<const char*>(header), sizeof header));
  EXPECT_EQ(static_cast<unsigned char>(bytes[52]), 6u) << "the target's size";
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0')) << "terminal block";

  // A name beyond the ANSI code page survives through the Unicode path.
  std::u16string russian = u"C:\\Программы\\Плеер.exe";
  ASSERT_TRUE(SaveShellLink(link, russian));
  ASSERT_TRUE(LoadShellLinkTarget(link, target));
  EXPECT_EQ(target, russian);
}

TEST(ShellLinkFormat, ReadsRelativePathsAndRefusesDamage) {
  // Header with HasRelativePath | IsUnicode and the relative path as string data.
  std::string bytes = host::EncodeShellLink(u"C:\\x.exe", 0x20, 0, 1252).substr(0, 76);
  bytes[20] = static_cast<char>(0x88);
  std::u16string relative = u"..\\KOVA\\KOVA.exe";
  bytes += static_cast<char>(relative.size());
  bytes += '\0';
  for (char16_t c : relative) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  bytes += std::string(4, '\0');
  std::u16string target;
  ASSERT_TRUE(host::DecodeShellLink(bytes, u"C:\\Links\\", 1252, target));
  EXPECT_EQ(target, u"C:\\Links\\..\\KOVA\\KOVA.exe");

  std::string good = host::EncodeShellLink(u"C:\\Program Files\\KOVA\\KOVA.exe", 0x20, 1, 1252);
  for (size_t length = 0; length < good.size() - 4; ++length)
    EXPECT_FALSE(host::DecodeShellLink(good.substr(0, length), u"C:\\", 1252, target)) << length;
  std::string wrongOffset = good;
  wrongOffset[76 + 28] = static_cast<char>(0xF0); // Unicode base path beyond the LinkInfo
  EXPECT_FALSE(host::DecodeShellLink(wrongOffset, u"C:\\", 1252, target));
}

TEST_F(Shell, LoadingSomethingThatIsNoLinkFails) {
  std::ofstream(DriveC() / "fake.lnk")
      << "not a link at all, but long enough to have a header" << std::string(80, 'x');
  std::u16string target;
  EXPECT_FALSE(LoadShellLinkTarget(u"C:\\fake.lnk", target));
  EXPECT_EQ(GetLastError(), ErrorBadFormat);
  EXPECT_FALSE(LoadShellLinkTarget(u"C:\\missing.lnk", target));
  EXPECT_EQ(GetLastError(), ErrorFileNotFound);
}
