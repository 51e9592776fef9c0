#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_search.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/string_list.h"
#include "ZUT/Base/strings.h"
#include "platform/file_system.h"
#include "support/temp_machine.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

void Touch(const std::string& hostPath) {
  std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
  std::ofstream(hostPath) << "x";
}

std::vector<std::u16string> Lines(const TZUTStringList& list) {
  std::vector<std::u16string> lines;
  for (int i = 0; i < list.Count(); ++i)
    lines.push_back(list[i]);
  return lines;
}

} // namespace

TEST(FindFileInfo, FiltersKindsMasksDotsAndSystemEntries) {
  TempMachine machine;
  const std::string root = machine.DriveC() + "/F";
  Touch(root + "/a.zip");
  Touch(root + "/b.exe");
  Touch(root + "/c.zip");
  Touch(root + "/Folder.zip/inner");
  ASSERT_TRUE(platform::SetFileAttributes(u"C:\\F\\c.zip", platform::FileAttributeSystem));
  auto names = [](std::u16string_view masks, TZUTFileKinds kinds) {
    std::vector<std::u16string> found;
    auto info = TZUTFindFileInfo::FindFirst(u"C:\\F", masks, kinds);
    for (bool more = info != nullptr; more; more = info->FindNext()) {
      EXPECT_EQ(info->Path, u"C:\\F\\");
      found.push_back(info->Name + (info->Kind == fkFolder ? u"\\" : u""));
    }
    return found;
  };
  using V = std::vector<std::u16string>;
  EXPECT_EQ(names(u"", fksAll), (V{u"a.zip", u"b.exe", u"Folder.zip\\"}));
  EXPECT_EQ(names(u"*.zip;", fksAll), (V{u"a.zip", u"Folder.zip\\"})); // masks are for files
  EXPECT_EQ(names(u"", fksFolders), (V{u"Folder.zip\\"}));
  EXPECT_EQ(names(u"*.txt;", fksFiles), V{});
  EXPECT_EQ(TZUTFindFileInfo::FindFirst(u"C:\\Missing", u"", fksAll), nullptr);
}

TEST(Search, FilesFirstThenSubfoldersInNaturalOrder) {
  TempMachine machine;
  const std::string root = machine.DriveC() + "/S";
  Touch(root + "/file1.txt");
  Touch(root + "/file2.txt");
  Touch(root + "/dir10/x.txt");
  Touch(root + "/dir2/y.txt");
  Touch(root + "/!Backup/old.zip");
  TZUTStringList found;
  TZUTSearch search(found);
  search.SetPath(u"C:\\S");
  search.OnCheckFolder = [](const std::u16string& folder) {
    return !zut::StartsText(u"C:\\S\\!backup\\", folder);
  };
  search.Start(true);
  EXPECT_FALSE(search.Active);
  EXPECT_EQ(Lines(found),
            (std::vector<std::u16string>{u"C:\\S\\file1.txt", u"C:\\S\\file2.txt",
                                         u"C:\\S\\dir2\\y.txt", u"C:\\S\\dir10\\x.txt"}));
  found.Clear();
  search.Start(false);
  EXPECT_EQ(found.Count(), 2);
}

TEST(Search, StopsOnRequestAndOnAbort) {
  TempMachine machine;
  for (auto sub : {"a", "b", "c"})
    Touch(machine.DriveC() + "/T/" + sub + "/f.txt");
  TZUTStringList found;
  TZUTSearch search(found);
  search.SetPath(u"C:\\T\\");
  int checks = 0;
  search.OnCheckFolder = [&](const std::u16string&) {
    if (++checks == 3)
      search.Stop();
    return true;
  };
  search.Start(true);
  EXPECT_EQ(found.Count(), 1); // root, a, then stopped at b

  found.Clear();
  checks = 0;
  search.OnCheckFolder = [&](const std::u16string&) -> bool {
    if (++checks == 3)
      throw EAbort();
    return true;
  };
  EXPECT_NO_THROW(search.Start(true));
  EXPECT_FALSE(search.Active);
  EXPECT_EQ(found.Count(), 1);
}
