#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/string_list.h"
#include "core/setup_file_operations.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/host/reboot.h"
#include "support/temp_machine.h"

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
  std::vector<std::u16string> ScheduledDeletions() {
    std::vector<host::PendingOperation> operations;
    EXPECT_TRUE(host::ReadPendingOperations(operations));
    std::vector<std::u16string> deleted;
    for (const auto& operation : operations)
      if (operation.to.empty())
        deleted.push_back(operation.from);
    return deleted;
  }
  std::vector<std::string> TempEntries() {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(machine.DriveC() + "/Users/user/AppData/Local/Temp"))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(FileOperationsTest, CopyToFolderReplacesAReadOnlyCopyAndSchedulesItsDeletion) {
  Make("src/Uninstall.exe", "new");
  Make("dst/Uninstall.exe", "old");
  ASSERT_TRUE(zut::SetFileAttr(u"C:\\dst\\Uninstall.exe", FileAttributeReadOnly));
  std::u16string copy = CopyToFolder(u"C:\\dst\\", u"C:\\src\\Uninstall.exe");
  EXPECT_EQ(copy, u"C:\\dst\\Uninstall.exe");
  std::ifstream in(machine.DriveC() + "/dst/Uninstall.exe");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  EXPECT_EQ(ScheduledDeletions(), std::vector<std::u16string>{u"C:\\dst\\Uninstall.exe"});
}

TEST_F(FileOperationsTest, CopyOrRaiseNamesBothPathsInTheSystemError) {
  try {
    CopyOrRaise(u"C:\\missing.exe", u"C:\\target.exe");
    FAIL() << "no exception";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), 2u);
    EXPECT_EQ(e.Message(), u"System Error.  Code: 2.\r\nThe system cannot find the file "
                           u"specified"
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
  EXPECT_TRUE(ScheduledDeletions().empty());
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
