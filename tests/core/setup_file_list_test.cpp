#include "core/setup_file_list.h"
#include "support/temp_machine.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

void Touch(const std::string& hostPath) {
  std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
  std::ofstream(hostPath) << "x";
}

std::vector<std::pair<std::u16string, std::u16string>> Items(const TSetupFileList& list) {
  std::vector<std::pair<std::u16string, std::u16string>> items;
  for (int i = 0; i < list.Count(); ++i)
    items.emplace_back(list.Items(i).FileName, list.Items(i).ArchiveName);
  return items;
}

} // namespace

TEST(SetupFileList, AddFolderListsFilesFirstThenSubfoldersInNaturalOrderSkippingExcluded) {
  TempMachine machine;
  const std::string root = machine.DriveC() + "/App";
  Touch(root + "/top.txt");
  Touch(root + "/Dir10/b.txt");
  Touch(root + "/Dir2/a.txt");
  Touch(root + "/!Backup/old.zip");
  Touch(root + "/!Backup/deep/older.zip");

  TSetupFileList list;
  list.Add(u"C:\\first", u"first");
  list.AddFolder(u"C:\\App\\", u"c:\\app\\!backup", u"Program\\");
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"C:\\first", u"first"},
      {u"C:\\App\\top.txt", u"Program\\top.txt"},
      {u"C:\\App\\Dir2\\a.txt", u"Program\\Dir2\\a.txt"},
      {u"C:\\App\\Dir10\\b.txt", u"Program\\Dir10\\b.txt"},
  };
  EXPECT_EQ(Items(list), expected);
}

TEST(SetupFileList, AddFolderWithoutExclusionTakesEverything) {
  TempMachine machine;
  Touch(machine.DriveC() + "/App/!Backup/old.zip");
  TSetupFileList list;
  list.AddFolder(u"C:\\App\\", u"", u"");
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0).ArchiveName, u"!Backup\\old.zip");
}

// A backup that took in what links point to would archive, then delete, a user's files. The
// links are made with the Linux calls underneath the emulated machine.
#ifndef _WIN32
TEST(SetupFileList, AddFolderLeavesLinksAndWhatTheyPointToOut) {
  TempMachine machine;
  const std::string c = machine.DriveC();
  Touch(c + "/Users/user/Documents/letter.txt");
  Touch(c + "/App/own.txt");
  std::filesystem::create_directories(c + "/App/!Backup");
  std::filesystem::create_directory_symlink(c + "/Users/user/Documents", c + "/App/!Backup/docs");
  std::filesystem::create_symlink(c + "/Users/user/Documents/letter.txt", c + "/App/letter.txt");
  TSetupFileList list;
  list.AddFolder(u"C:\\App\\", u"", u"");
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"C:\\App\\own.txt", u"own.txt"}};
  EXPECT_EQ(Items(list), expected);
}
#endif

TEST(SetupFileList, RemoveByNameComparesTheWholeFileNameIgnoringCase) {
  TSetupFileList list;
  list.Add(u"C:\\A\\KOVA.ini", u"1");
  list.Add(u"C:\\B\\kova.INI", u"2");
  list.Add(u"C:\\B\\KOVA.ini.bak", u"3");
  list.Add(u"C:\\KOVA.ini\\other", u"4");
  list.RemoveByName(u"Kova.Ini");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0).ArchiveName, u"3");
  EXPECT_EQ(list.Items(1).ArchiveName, u"4");
}
