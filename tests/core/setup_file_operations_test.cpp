#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/string_list.h"
#include "core/setup_file_operations.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "support/temp_machine.h"
#ifndef _WIN32
#include "platform/host/reboot.h"
#endif

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class FileOperationsTest : public ::testing::Test {
protected:
  TempMachine machine;

  void Make(const std::string& relative, const std::string& text = "data") {
    std::filesystem::path path = machine.DriveC() + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
#ifndef _WIN32
  // The deletions the emulated machine will carry out at its restart.
  std::vector<std::u16string> ScheduledDeletions() {
    std::vector<host::PendingOperation> operations;
    EXPECT_TRUE(host::ReadPendingOperations(operations));
    std::vector<std::u16string> deleted;
    for (const auto& operation : operations)
      if (operation.to.empty())
        deleted.push_back(operation.from);
    return deleted;
  }
#endif
  std::vector<std::string> TempEntries() {
#ifdef _WIN32
    const std::filesystem::path temp = platform::Utf16ToUtf8(zut::GetTempFolder());
#else
    const std::filesystem::path temp = machine.DriveC() + "/Users/user/AppData/Local/Temp";
#endif
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temp))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(FileOperationsTest, CopyToFolderMakesANewFileAndSchedulesItsDeletion) {
  Make("src/Uninstall.exe", "new");
  std::filesystem::create_directories(machine.DriveC() + "/dst");
  std::u16string copy = CopyToFolder(u"C:\\dst\\", u"C:\\src\\Uninstall.exe");
  EXPECT_EQ(copy, u"C:\\dst\\Uninstall.exe");
  std::ifstream in(machine.DriveC() + "/dst/Uninstall.exe");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
#ifndef _WIN32
  EXPECT_EQ(ScheduledDeletions(), std::vector<std::u16string>{u"C:\\dst\\Uninstall.exe"});
#endif
}

// The links are made with the Linux calls underneath the emulated machine.
#ifndef _WIN32
// Whatever already has the copy's name, a file or a link to someone's document, is neither
// replaced nor written through, and nothing is scheduled.
TEST_F(FileOperationsTest, CopyToFolderNeverWritesOverOrThroughWhatIsThere) {
  Make("src/Uninstall.exe", "new");
  Make("Users/user/Documents/thesis.doc", "mine");
  Make("dst/Uninstall.exe", "old");
  std::filesystem::create_directories(machine.DriveC() + "/link");
  std::filesystem::create_symlink(machine.DriveC() + "/Users/user/Documents/thesis.doc",
                                  machine.DriveC() + "/link/Uninstall.exe");
  for (const char16_t* folder : {u"C:\\dst\\", u"C:\\link\\"}) {
    try {
      CopyToFolder(folder, u"C:\\src\\Uninstall.exe");
      ADD_FAILURE() << "copied";
    } catch (const EOSError& e) {
      EXPECT_EQ(e.ErrorCode(), static_cast<uint32_t>(ErrorFileExists));
    }
  }
  std::ifstream old(machine.DriveC() + "/dst/Uninstall.exe");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
  std::ifstream thesis(machine.DriveC() + "/Users/user/Documents/thesis.doc");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(thesis), {}), "mine");
  EXPECT_TRUE(ScheduledDeletions().empty());
}
#endif

// Every call creates a folder of its own; a parent that does not exist is an error.
TEST_F(FileOperationsTest, CreateUniqueFolderCreatesANewFolderEachTime) {
  std::filesystem::create_directories(machine.DriveC() + "/tmp");
  std::u16string first = CreateUniqueFolder(u"C:\\tmp\\", u"Uninstall-");
  std::u16string second = CreateUniqueFolder(u"C:\\tmp\\", u"Uninstall-");
  EXPECT_NE(first, second);
  for (const std::u16string& folder : {first, second}) {
    EXPECT_TRUE(folder.starts_with(u"C:\\tmp\\Uninstall-"));
    EXPECT_EQ(folder.size(), std::u16string(u"C:\\tmp\\Uninstall-").size() + 9);
    EXPECT_TRUE(zut::DirectoryExists(folder));
  }
  EXPECT_THROW(CreateUniqueFolder(u"C:\\missing\\", u"Uninstall-"), EOSError);
}

TEST_F(FileOperationsTest, CopyOrRaiseNamesBothPathsInTheSystemError) {
  try {
    CopyOrRaise(u"C:\\missing.exe", u"C:\\target.exe");
    FAIL() << "no exception";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), 2u);
    // The reason in the system's words (Wine words some of them its own way).
    EXPECT_EQ(e.Message(), u"System Error.  Code: 2.\r\n" + zut::SysErrorMessage(2) +
                               u"C:\\missing.exe -> C:\\target.exe");
  }
}

TEST_F(FileOperationsTest, ForceDeleteRemovesAFileAndLeavesAHeldOneWithoutLitter) {
  Make("app/plain.dll");
  ASSERT_TRUE(zut::SetFileAttr(u"C:\\app\\plain.dll", FileAttributeReadOnly));
  ForceDelete(u"C:\\app\\plain.dll");
  EXPECT_FALSE(zut::FileExists(u"C:\\app\\plain.dll"));
  ForceDelete(u"C:\\app\\missing.dll"); // nothing to do, nothing raised

  // Held without delete sharing: neither deleting nor moving it is possible, so it stays,
  // and the name reserved for it in the temporary folder does not stay behind.
  Make("app/held.dll");
  FileHandle held = CreateFile(u"C:\\app\\held.dll", GenericRead, FileShareRead,
                               CreationDisposition::OpenExisting);
  ASSERT_NE(held, InvalidFileHandle);
  auto before = TempEntries();
  ForceDelete(u"C:\\app\\held.dll");
  EXPECT_TRUE(zut::FileExists(u"C:\\app\\held.dll"));
  EXPECT_EQ(TempEntries(), before);
#ifndef _WIN32
  EXPECT_TRUE(ScheduledDeletions().empty());
#endif
  CloseHandle(held);
}

TEST_F(FileOperationsTest, FindFilesListsFilesBeforeSubfoldersAndSkipsTheExcludedTree) {
  Make("p/b.txt");
  Make("p/a.txt");
  Make("p/sub10/x.txt");
  Make("p/sub9/y.txt");
  Make("p/!Backup/old.txt");
  Make("p/!Backup/deeper/old2.txt");
  TZUTStringList all, kept;
  FindFiles(u"C:\\p", u"", all);
  EXPECT_EQ(all.Text(), u"C:\\p\\a.txt\r\nC:\\p\\b.txt\r\nC:\\p\\!Backup\\old.txt\r\n"
                        u"C:\\p\\!Backup\\deeper\\old2.txt\r\nC:\\p\\sub9\\y.txt\r\n"
                        u"C:\\p\\sub10\\x.txt\r\n");
  FindFiles(u"C:\\p\\", u"c:\\P\\!backup", kept);
  EXPECT_EQ(kept.Text(), u"C:\\p\\a.txt\r\nC:\\p\\b.txt\r\nC:\\p\\sub9\\y.txt\r\n"
                         u"C:\\p\\sub10\\x.txt\r\n");
}

} // namespace
