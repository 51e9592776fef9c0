#include "machine_fixture.h"
#include "platform/errors.h"
#include "platform/host/reboot.h"
#include "platform/pending_operations.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "support/pending_renames.h"

#include <filesystem>

using namespace platform;

namespace {

using test_support::SessionManager;
using test_support::StoredPendingRenames;

std::vector<uint8_t> Utf16(std::u16string_view text) {
  std::vector<uint8_t> data;
  for (char16_t c : text) {
    data.push_back(static_cast<uint8_t>(c & 0xFF));
    data.push_back(static_cast<uint8_t>(c >> 8));
  }
  return data;
}

} // namespace

using PendingOperations = TempMachine;

TEST_F(PendingOperations, StoredWhereWindowsKeepsThem) {
  WriteFile("drive_c/a.tmp", "a");
  WriteFile("drive_c/b.tmp", "b");
  ASSERT_TRUE(MoveFileDelayUntilReboot(u"C:\\a.tmp", u""));
  ASSERT_TRUE(MoveFileDelayUntilReboot(u"C:\\b.tmp", u"C:\\c.tmp"));
  EXPECT_EQ(StoredPendingRenames(),
            Utf16(std::u16string(u"\\??\\C:\\a.tmp\0\0\\??\\C:\\b.tmp\0\\??\\C:\\c.tmp\0\0", 41)));

  EXPECT_FALSE(MoveFileDelayUntilReboot(u"C:\\missing.tmp", u""));
  EXPECT_EQ(GetLastError(), ErrorFileNotFound);
  EXPECT_FALSE(MoveFileDelayUntilReboot(u"relative.tmp", u""));
  EXPECT_EQ(GetLastError(), ErrorInvalidName);
  EXPECT_EQ(host::DecodePendingOperations(StoredPendingRenames()).size(),
            2u); // failures added nothing
}

TEST_F(PendingOperations, RegQueryShowsEveryStringEmptyTargetsIncluded) {
  WriteFile("drive_c/a.tmp", "a");
  WriteFile("drive_c/b.tmp", "b");
  ASSERT_TRUE(MoveFileDelayUntilReboot(u"C:\\a.tmp", u""));
  ASSERT_TRUE(MoveFileDelayUntilReboot(u"C:\\b.tmp", u""));
  std::string out;
  ASSERT_EQ(
      SetupHost("reg query 'HKLM\\" + Utf16ToUtf8(SessionManager) + "' PendingFileRenameOperations",
                &out),
      0)
      << out;
  EXPECT_NE(out.find("REG_MULTI_SZ    \\??\\C:\\a.tmp\\0\\0\\??\\C:\\b.tmp\\0\n"),
            std::string::npos)
      << out;
}

TEST(MultiStringData, EveryStringKeepsTheEmptyOnes) {
  struct Case {
    std::u16string units;
    std::vector<std::u16string> strings;
  } cases[] = {
      {std::u16string(u"a\0\0b\0\0\0", 7), {u"a", u"", u"b", u""}},
      {std::u16string(u"a\0b\0\0", 5), {u"a", u"b"}},
      {std::u16string(u"\0a\0\0", 4), {u"", u"a"}},
      {std::u16string(u"a\0", 2), {u"a"}}, // the list's own NUL missing
      {u"a", {u"a"}},
      {std::u16string(u"\0", 1), {}},
      {u"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RegDataToEveryString(Utf16(c.units)), c.strings) << Utf16ToUtf8(c.units);
  // Programs read a multi-string only up to its first empty string.
  EXPECT_EQ(RegDataToMultiString(Utf16(cases[0].units)), std::vector<std::u16string>{u"a"});
}

TEST_F(PendingOperations, DecodesWindowsSpellings) {
  auto operations = host::DecodePendingOperations(
      Utf16(std::u16string(u"\\??\\UNC\\srv\\share\\x\0!\\??\\C:\\y\0\\??\\C:\\z\0\0\0", 41)));
  ASSERT_EQ(operations.size(), 2u);
  EXPECT_EQ(operations[0].from, u"\\\\srv\\share\\x");
  EXPECT_EQ(operations[0].to, u"C:\\y");
  EXPECT_TRUE(operations[0].replace);
  EXPECT_EQ(operations[1].from, u"C:\\z");
  EXPECT_EQ(operations[1].to, u"");
  EXPECT_EQ(host::DecodePendingOperations(host::EncodePendingOperations(operations)).size(), 2u);
  EXPECT_TRUE(host::DecodePendingOperations({}).empty());
}

// The restart works below the path length limit: a deep file registered through its extended
// form goes as well.
TEST_F(PendingOperations, RebootReachesPathsBeyondTheLengthLimit) {
  std::string hostFolder = root + "/drive_c/Deep";
  std::u16string folder = u"C:\\Deep";
  while (folder.size() < 280) {
    hostFolder += "/" + std::string(50, 'd');
    folder += u"\\" + std::u16string(50, u'd');
  }
  std::filesystem::create_directories(hostFolder);
  WriteFile(hostFolder.substr(root.size() + 1) + "/old.dll", "x");
  ASSERT_TRUE(MoveFileDelayUntilReboot(u"\\\\?\\" + folder + u"\\old.dll", u""));
  std::string out;
  EXPECT_EQ(SetupHost("reboot", &out), 0) << out;
  EXPECT_FALSE(std::filesystem::exists(hostFolder + "/old.dll"));
}

TEST_F(PendingOperations, RebootCarriesThemOutInOrder) {
  std::filesystem::create_directories(root + "/drive_c/Temp/empty");
  WriteFile("drive_c/Temp/delete.me", "x");
  WriteFile("drive_c/Temp/first", "1");
  WriteFile("drive_c/Temp/blocked", "b");
  WriteFile("drive_c/Temp/target", "t");
  ASSERT_TRUE(MoveFileDelayUntilReboot(u"C:\\Temp\\delete.me", u""));
  ASSERT_TRUE(MoveFileDelayUntilReboot(u"C:\\Temp\\blocked", u"C:\\Temp\\target"));
  ASSERT_TRUE(MoveFileDelayUntilReboot(u"C:\\Temp\\first", u"C:\\Temp\\second"));
  // A later operation works on the result of an earlier one.
  ASSERT_TRUE(MoveFileDelayUntilReboot(u"C:\\Temp\\first", u"")); // exists now, moved before
  ASSERT_TRUE(MoveFileDelayUntilReboot(u"C:\\Temp\\empty", u""));

  std::string out;
  EXPECT_EQ(SetupHost("reboot", &out), 1) << out; // the blocked rename failed
  EXPECT_EQ(out, "delete C:\\Temp\\delete.me\n"
                 "move C:\\Temp\\blocked -> C:\\Temp\\target: failed: Cannot create a file when "
                 "that file already exists.\n"
                 "move C:\\Temp\\first -> C:\\Temp\\second\n"
                 "delete C:\\Temp\\first: failed: The system cannot find the file specified.\n"
                 "delete C:\\Temp\\empty\n");
  namespace fs = std::filesystem;
  EXPECT_FALSE(fs::exists(root + "/drive_c/Temp/delete.me"));
  EXPECT_FALSE(fs::exists(root + "/drive_c/Temp/empty"));
  EXPECT_EQ(ReadFile("drive_c/Temp/second"), "1");
  EXPECT_EQ(ReadFile("drive_c/Temp/target"), "t");
  EXPECT_EQ(ReadFile("drive_c/Temp/blocked"), "b");
  EXPECT_TRUE(StoredPendingRenames().empty()); // cleared, failures included, as Windows does

  EXPECT_EQ(SetupHost("reboot", &out), 0);
  EXPECT_EQ(out, "");
}
