#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/host/dos_attributes.h"
#include "support/child_process.h"
#include "support/temp_machine.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/xattr.h>

using namespace platform;

namespace {

void WriteText(const std::string& hostPath, const std::string& text) {
  std::ofstream(hostPath, std::ios::binary) << text;
}

std::string ReadText(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

FileHandle Open(std::u16string_view path, uint32_t access, uint32_t share,
                CreationDisposition disposition = CreationDisposition::OpenExisting) {
  return CreateFile(path, access, share, disposition);
}

constexpr uint32_t ShareAll = FileShareRead | FileShareWrite | FileShareDelete;

} // namespace

TEST(Sharing, SecondOpenFollowsWindowsShareRules) {
  TempMachine machine;
  WriteText(machine.DriveC() + "/f.txt", "data");
  const uint32_t R = GenericRead, W = GenericWrite, D = DeleteAccess;
  const uint32_t sR = FileShareRead, sW = FileShareWrite, sD = FileShareDelete;
  struct Case {
    uint32_t access1, share1, access2, share2;
    bool secondOpens;
  } cases[] = {
      {R, sR, R, sR, true},
      {R, sR, W, sR | sW, false}, // the first denies writing
      {R, sR | sW, W, sW, false}, // the second denies reading, which the first does
      {R, sR | sW, W, sR, true},
      {R, sR | sW, W, sR | sW, true},
      {W, 0, R, ShareAll, false}, // exclusive
      {0, 0, R, 0, true},         // no data access: takes no part in sharing
      {R, 0, FileReadAttributes, 0, true},
      {R, sR | sD, D, ShareAll, true},
      {R, sR, D, ShareAll, false}, // delete needs FileShareDelete of every holder
      {R | W, ShareAll, R | W, ShareAll, true},
  };
  for (const auto& k : cases) {
    FileHandle first = Open(u"C:\\F.TXT", k.access1, k.share1);
    ASSERT_NE(first, InvalidFileHandle);
    FileHandle second = Open(u"c:\\f.txt", k.access2, k.share2);
    EXPECT_EQ(second != InvalidFileHandle, k.secondOpens)
        << k.access1 << "/" << k.share1 << " then " << k.access2 << "/" << k.share2;
    if (second == InvalidFileHandle)
      EXPECT_EQ(GetLastError(), ErrorSharingViolation);
    else
      CloseHandle(second);
    CloseHandle(first);
  }
  // Closing releases: an exclusive open succeeds now.
  FileHandle exclusive = Open(u"C:\\f.txt", R | W, 0);
  EXPECT_NE(exclusive, InvalidFileHandle);
  CloseHandle(exclusive);
}

TEST(Sharing, HeldFilesResistDeleteMoveAndTruncation) {
  TempMachine machine;
  const std::string file = machine.DriveC() + "/held.dat";
  WriteText(file, "keep me");
  FileHandle holder = Open(u"C:\\held.dat", GenericRead, FileShareRead);
  ASSERT_NE(holder, InvalidFileHandle);

  EXPECT_FALSE(DeleteFile(u"C:\\held.dat"));
  EXPECT_EQ(GetLastError(), ErrorSharingViolation);
  EXPECT_FALSE(MoveFile(u"C:\\held.dat", u"C:\\moved.dat"));
  EXPECT_EQ(GetLastError(), ErrorSharingViolation);
  EXPECT_EQ(Open(u"C:\\held.dat", GenericWrite, ShareAll, CreationDisposition::CreateAlways),
            InvalidFileHandle);
  EXPECT_EQ(GetLastError(), ErrorSharingViolation);
  EXPECT_EQ(ReadText(file), "keep me"); // the refused CreateAlways truncated nothing
  CloseHandle(holder);

  holder = Open(u"C:\\held.dat", GenericRead, FileShareRead | FileShareDelete);
  EXPECT_TRUE(MoveFile(u"C:\\held.dat", u"C:\\moved.dat"));
  EXPECT_TRUE(DeleteFile(u"C:\\moved.dat"));
  CloseHandle(holder);
}

TEST(Sharing, AnotherProcessHoldingTheFileIsSeen) {
  TempMachine machine;
  WriteText(machine.DriveC() + "/Locked.exe", "MZ");
  ChildProcess hold("setup-host", {"hold", "C:\\locked.exe", "--share", "read"});
  ASSERT_EQ(hold.ReadLine(), "holding C:\\locked.exe");

  EXPECT_EQ(Open(u"C:\\Locked.exe", GenericWrite, ShareAll, CreationDisposition::CreateAlways),
            InvalidFileHandle);
  EXPECT_EQ(GetLastError(), ErrorSharingViolation);
  EXPECT_FALSE(DeleteFile(u"C:\\Locked.exe"));
  EXPECT_EQ(GetLastError(), ErrorSharingViolation);
  FileHandle reader = Open(u"C:\\Locked.exe", GenericRead, FileShareRead | FileShareWrite);
  EXPECT_NE(reader, InvalidFileHandle); // reading alongside is allowed
  CloseHandle(reader);

  hold.Stop(); // the kernel drops a dead holder's entries
  EXPECT_TRUE(DeleteFile(u"C:\\Locked.exe"));
}

TEST(Attributes, StoredAsWineStoresThemAndReadOnlyGuardsTheFile) {
  TempMachine machine;
  const std::string file = machine.DriveC() + "/a.txt";
  WriteText(file, "x");
  EXPECT_EQ(GetFileAttributes(u"C:\\a.txt"), FileAttributeArchive);
  EXPECT_EQ(GetFileAttributes(u"C:\\Windows"), FileAttributeDirectory);

  ASSERT_TRUE(SetFileAttributes(u"C:\\a.txt", FileAttributeHidden | FileAttributeReadOnly));
  EXPECT_EQ(GetFileAttributes(u"C:\\A.TXT"), FileAttributeHidden | FileAttributeReadOnly);
  char value[16] = {};
  ASSERT_GT(::getxattr(file.c_str(), "user.DOSATTRIB", value, sizeof(value) - 1), 0);
  EXPECT_STREQ(value, "0x2");
  EXPECT_FALSE(DeleteFile(u"C:\\a.txt"));
  EXPECT_EQ(GetLastError(), ErrorAccessDenied);
  EXPECT_EQ(Open(u"C:\\a.txt", GenericWrite, 0), InvalidFileHandle);
  EXPECT_EQ(GetLastError(), ErrorAccessDenied);

  ASSERT_TRUE(SetFileAttributes(u"C:\\a.txt", 0));
  EXPECT_EQ(GetFileAttributes(u"C:\\a.txt"), FileAttributeNormal);
  EXPECT_TRUE(DeleteFile(u"C:\\a.txt"));
  EXPECT_EQ(GetFileAttributes(u"C:\\a.txt"), InvalidFileAttributes);
  EXPECT_EQ(GetLastError(), ErrorFileNotFound);
  EXPECT_EQ(GetFileAttributes(u"C:\\nope\\a.txt"), InvalidFileAttributes);
  EXPECT_EQ(GetLastError(), ErrorPathNotFound);

  // A read-only folder still takes new files but cannot be removed.
  ASSERT_TRUE(CreateDirectory(u"C:\\ro"));
  ASSERT_TRUE(SetFileAttributes(u"C:\\ro", FileAttributeReadOnly));
  EXPECT_EQ(GetFileAttributes(u"C:\\ro"), FileAttributeDirectory | FileAttributeReadOnly);
  EXPECT_FALSE(RemoveDirectory(u"C:\\ro"));
  EXPECT_EQ(GetLastError(), ErrorAccessDenied);
}

TEST(Attributes, FallbackTableKeepsRowsPerFile) {
  TempMachine machine;
  host::AttributeTable table(machine.Root() + "/dosattrib.tab");
  EXPECT_FALSE(table.Read(1, 2));
  ASSERT_TRUE(table.Write(1, 2, 0x6));
  ASSERT_TRUE(table.Write(1, 3, 0x20));
  ASSERT_TRUE(table.Write(1, 2, 0x2));
  EXPECT_EQ(table.Read(1, 2), 0x2u);
  EXPECT_EQ(table.Read(1, 3), 0x20u);
  ASSERT_TRUE(table.Write(1, 2, std::nullopt));
  EXPECT_FALSE(table.Read(1, 2));
  EXPECT_EQ(table.Read(1, 3), 0x20u);
}

TEST(FileSystem, CreateDispositionsAndErrors) {
  TempMachine machine;
  FileHandle h = Open(u"C:\\new.txt", GenericWrite, 0, CreationDisposition::CreateNew);
  ASSERT_NE(h, InvalidFileHandle);
  uint32_t written = 0;
  ASSERT_TRUE(WriteFile(h, "abc", 3, written));
  uint32_t read = 0;
  char buffer[4];
  EXPECT_FALSE(ReadFile(h, buffer, 3, read)); // opened for writing only
  EXPECT_EQ(GetLastError(), ErrorAccessDenied);
  CloseHandle(h);
  EXPECT_EQ(Open(u"C:\\new.txt", GenericWrite, 0, CreationDisposition::CreateNew),
            InvalidFileHandle);
  EXPECT_EQ(GetLastError(), ErrorFileExists);
  h = Open(u"C:\\NEW.txt", GenericWrite, 0, CreationDisposition::OpenAlways);
  EXPECT_EQ(GetLastError(), ErrorAlreadyExists); // success that found the file
  CloseHandle(h);
  EXPECT_EQ(Open(u"C:\\Windows", GenericRead, ShareAll), InvalidFileHandle);
  EXPECT_EQ(GetLastError(), ErrorAccessDenied);
  EXPECT_EQ(Open(u"C:\\no\\such.txt", GenericRead, ShareAll), InvalidFileHandle);
  EXPECT_EQ(GetLastError(), ErrorPathNotFound);

  ASSERT_TRUE(SetFileAttributes(u"C:\\new.txt", FileAttributeHidden));
  EXPECT_EQ(Open(u"C:\\new.txt", GenericWrite, 0, CreationDisposition::CreateAlways),
            InvalidFileHandle); // hidden files are not silently replaced
  EXPECT_EQ(GetLastError(), ErrorAccessDenied);
}

TEST(FileSystem, AFullDiskIsReportedAsSuch) {
  TempMachine machine;
  FileHandle full = Open(u"/dev/full", GenericWrite, ShareAll);
  ASSERT_NE(full, InvalidFileHandle);
  uint32_t written = 0;
  EXPECT_FALSE(WriteFile(full, "x", 1, written));
  EXPECT_EQ(GetLastError(), ErrorDiskFull);
  CloseHandle(full);
}

TEST(FileSystem, CopyMoveAndDeleteFollowWindows) {
  TempMachine machine;
  const std::string c = machine.DriveC();
  WriteText(c + "/src.txt", "payload");
  ASSERT_TRUE(SetFileAttributes(u"C:\\src.txt", FileAttributeReadOnly));

  ASSERT_TRUE(CopyFile(u"C:\\src.txt", u"C:\\copy.txt", true));
  EXPECT_EQ(ReadText(c + "/copy.txt"), "payload");
  EXPECT_EQ(GetFileAttributes(u"C:\\copy.txt"), FileAttributeReadOnly | FileAttributeArchive);
  EXPECT_FALSE(CopyFile(u"C:\\src.txt", u"C:\\copy.txt", true));
  EXPECT_EQ(GetLastError(), ErrorFileExists);
  EXPECT_FALSE(CopyFile(u"C:\\src.txt", u"C:\\copy.txt", false)); // the target is read-only
  EXPECT_EQ(GetLastError(), ErrorAccessDenied);
  EXPECT_FALSE(CopyFile(u"C:\\missing.txt", u"C:\\x.txt", false));
  EXPECT_EQ(GetLastError(), ErrorFileNotFound);
  EXPECT_FALSE(CopyFile(u"C:\\src.txt", u"C:\\SRC.TXT", false)); // onto itself
  EXPECT_EQ(ReadText(c + "/src.txt"), "payload");
  // A copied program can still be started.
  WriteText(c + "/tool.exe", "program");
  std::filesystem::permissions(c + "/tool.exe", std::filesystem::perms::owner_all);
  ASSERT_TRUE(CopyFile(u"C:\\tool.exe", u"C:\\tool2.exe", false));
  EXPECT_EQ(std::filesystem::status(c + "/tool2.exe").permissions() &
                std::filesystem::perms::owner_exec,
            std::filesystem::perms::owner_exec);

  WriteText(c + "/other.txt", "other");
  EXPECT_FALSE(MoveFile(u"C:\\other.txt", u"C:\\src.txt"));
  EXPECT_EQ(GetLastError(), ErrorAlreadyExists);
  EXPECT_FALSE(MoveFileEx(u"C:\\other.txt", u"C:\\src.txt", MoveFileReplaceExisting));
  EXPECT_EQ(GetLastError(), ErrorAccessDenied); // read-only target
  ASSERT_TRUE(SetFileAttributes(u"C:\\src.txt", 0));
  ASSERT_TRUE(MoveFileEx(u"C:\\other.txt", u"C:\\src.txt", MoveFileReplaceExisting));
  EXPECT_EQ(ReadText(c + "/src.txt"), "other");

  ASSERT_TRUE(MoveFile(u"C:\\src.txt", u"C:\\SRC.txt")); // case only
  EXPECT_TRUE(std::filesystem::exists(c + "/SRC.txt"));
  EXPECT_FALSE(std::filesystem::exists(c + "/src.txt"));

  // Across file systems: /dev/shm is another volume than the machine under /tmp.
  if (std::filesystem::is_directory("/dev/shm")) {
    std::string shm = "/dev/shm/kova-move-" + std::to_string(::getpid());
    ASSERT_TRUE(MoveFile(u"C:\\SRC.txt", std::u16string(shm.begin(), shm.end())));
    EXPECT_EQ(ReadText(shm), "other");
    EXPECT_FALSE(std::filesystem::exists(c + "/SRC.txt"));
    std::filesystem::remove(shm);
  }
}

TEST(FileSystem, FoldersAndTheirErrors) {
  TempMachine machine;
  EXPECT_TRUE(CreateDirectory(u"C:\\d"));
  EXPECT_FALSE(CreateDirectory(u"C:\\D"));
  EXPECT_EQ(GetLastError(), ErrorAlreadyExists);
  EXPECT_FALSE(CreateDirectory(u"C:\\x\\y"));
  EXPECT_EQ(GetLastError(), ErrorPathNotFound);
  WriteText(machine.DriveC() + "/d/f", "");
  EXPECT_FALSE(RemoveDirectory(u"C:\\d"));
  EXPECT_EQ(GetLastError(), ErrorDirNotEmpty);
  EXPECT_FALSE(RemoveDirectory(u"C:\\d\\f"));
  EXPECT_EQ(GetLastError(), ErrorDirectory);
  EXPECT_FALSE(DeleteFile(u"C:\\d"));
  EXPECT_EQ(GetLastError(), ErrorAccessDenied);
  EXPECT_TRUE(DeleteFile(u"C:\\d\\F"));
  EXPECT_TRUE(RemoveDirectory(u"C:\\d"));
  EXPECT_FALSE(RemoveDirectory(u"C:\\d"));
  EXPECT_EQ(GetLastError(), ErrorFileNotFound);
}

TEST(FileSystem, FindListsInNtfsOrderWithWildcards) {
  TempMachine machine;
  const std::string c = machine.DriveC() + "/list";
  std::filesystem::create_directories(c + "/Sub");
  for (auto name : {"b.TXT", "a.txt", "C.dat", "noext"})
    WriteText(c + "/" + name, "12345");
  auto list = [](std::u16string_view pattern) {
    std::vector<std::u16string> names;
    FindData data;
    FindHandle find = FindFirstFile(pattern, data);
    if (find == InvalidFindHandle)
      return names;
    do
      names.push_back(data.fileName);
    while (FindNextFile(find, data));
    EXPECT_EQ(GetLastError(), ErrorNoMoreFiles);
    EXPECT_TRUE(FindClose(find));
    return names;
  };
  using Names = std::vector<std::u16string>;
  EXPECT_EQ(list(u"C:\\LIST\\*"),
            (Names{u".", u"..", u"a.txt", u"b.TXT", u"C.dat", u"noext", u"Sub"}));
  EXPECT_EQ(list(u"C:\\list\\*.*"), list(u"C:\\list\\*"));
  EXPECT_EQ(list(u"C:\\list\\*.txt"), (Names{u"a.txt", u"b.TXT"}));
  EXPECT_EQ(list(u"C:\\list\\?.t*"), (Names{u"a.txt", u"b.TXT"}));
  EXPECT_EQ(list(u"C:\\*"), (Names{u"list", u"Program Files", u"Program Files (x86)",
                                   u"ProgramData", u"Users", u"Windows"})); // no dots at a root

  FindData data;
  FindHandle find = FindFirstFile(u"C:\\list\\A.TXT", data);
  ASSERT_NE(find, InvalidFindHandle);
  EXPECT_EQ(data.fileName, u"a.txt");
  EXPECT_EQ(data.size, 5u);
  EXPECT_EQ(data.attributes, FileAttributeArchive);
  EXPECT_GT(data.lastWriteTime, 116444736000000000u); // after 1970
  FindClose(find);
  EXPECT_EQ(FindFirstFile(u"C:\\list\\*.zip", data), InvalidFindHandle);
  EXPECT_EQ(GetLastError(), ErrorFileNotFound);
  EXPECT_EQ(FindFirstFile(u"C:\\nolist\\*", data), InvalidFindHandle);
  EXPECT_EQ(GetLastError(), ErrorPathNotFound);
}

// A link is a reparse point described by itself: every call that could reach what it points to
// (attributes, listing, delete) stops at the link, and the target keeps its data and its
// attributes.
TEST(FileSystem, LinksAreReparsePointsAndGoAsLinks) {
  TempMachine machine;
  namespace fs = std::filesystem;
  const std::string c = machine.DriveC();
  fs::create_directories(c + "/User/Docs");
  WriteText(c + "/User/Docs/letter.txt", "dear");
  WriteText(c + "/User/note.txt", "note");
  fs::create_directories(c + "/App");
  fs::create_directory_symlink(c + "/User/Docs", c + "/App/docs");
  fs::create_symlink(c + "/User/note.txt", c + "/App/note");
  fs::create_symlink(c + "/User/gone", c + "/App/dangling");

  EXPECT_EQ(GetFileAttributes(u"C:\\App\\docs"),
            FileAttributeReparsePoint | FileAttributeDirectory);
  EXPECT_EQ(GetFileAttributes(u"C:\\App\\note"), FileAttributeReparsePoint | FileAttributeArchive);
  EXPECT_EQ(GetFileAttributes(u"C:\\App\\dangling"),
            FileAttributeReparsePoint | FileAttributeArchive);
  FileAttributeData data;
  ASSERT_TRUE(GetFileAttributesEx(u"C:\\App\\note", data));
  EXPECT_EQ(data.size, 0u);
  // A path through a link still reaches the files, as on Windows.
  EXPECT_EQ(GetFileAttributes(u"C:\\App\\docs\\letter.txt"), FileAttributeArchive);

  std::map<std::u16string, uint32_t> listed;
  FindData found;
  FindHandle find = FindFirstFile(u"C:\\App\\*", found);
  ASSERT_NE(find, InvalidFindHandle);
  do
    listed[found.fileName] = found.attributes;
  while (FindNextFile(find, found));
  FindClose(find);
  EXPECT_EQ(listed[u"docs"], FileAttributeReparsePoint | FileAttributeDirectory);
  EXPECT_EQ(listed[u"note"], FileAttributeReparsePoint | FileAttributeArchive);
  EXPECT_EQ(listed.count(u"dangling"), 1u); // listed, so that it can be deleted

  // The link's attributes are its own.
  EXPECT_TRUE(SetFileAttributes(u"C:\\App\\note", FileAttributeReadOnly | FileAttributeHidden));
  EXPECT_EQ(GetFileAttributes(u"C:\\App\\note"),
            FileAttributeReparsePoint | FileAttributeReadOnly | FileAttributeHidden);
  EXPECT_EQ(GetFileAttributes(u"C:\\User\\note.txt"), FileAttributeArchive);
  EXPECT_FALSE(DeleteFile(u"C:\\App\\note"));
  EXPECT_EQ(GetLastError(), ErrorAccessDenied);
  EXPECT_TRUE(SetFileAttributes(u"C:\\App\\note", FileAttributeNormal));

  EXPECT_FALSE(DeleteFile(u"C:\\App\\docs"));
  EXPECT_EQ(GetLastError(), ErrorAccessDenied);
  EXPECT_FALSE(RemoveDirectory(u"C:\\App\\note"));
  EXPECT_EQ(GetLastError(), ErrorDirectory);
  // A link to a folder full of files goes at once; the files stay where they are.
  EXPECT_TRUE(RemoveDirectory(u"C:\\App\\docs"));
  EXPECT_TRUE(DeleteFile(u"C:\\App\\note"));
  EXPECT_TRUE(DeleteFile(u"C:\\App\\dangling"));
  EXPECT_TRUE(RemoveDirectory(u"C:\\App"));
  EXPECT_EQ(ReadText(c + "/User/Docs/letter.txt"), "dear");
  EXPECT_EQ(ReadText(c + "/User/note.txt"), "note");
}

TEST(FileSystem, TempFileNamesAreUniqueAndCreatedEmpty) {
  TempMachine machine;
  std::u16string temp = GetTempPath();
  EXPECT_EQ(temp, u"C:\\Users\\user\\AppData\\Local\\Temp\\");
  std::set<std::u16string> names;
  for (int i = 0; i < 50; ++i) {
    std::u16string name;
    uint32_t unique = GetTempFileName(temp, u"delete", 0, name);
    ASSERT_NE(unique, 0u);
    ASSERT_TRUE(name.starts_with(temp + u"del")) << i;
    ASSERT_TRUE(name.ends_with(u".tmp"));
    std::u16string hex = name.substr(temp.size() + 3, name.size() - temp.size() - 7);
    EXPECT_LE(hex.size(), 4u);
    EXPECT_EQ(hex.find_first_not_of(u"0123456789ABCDEF"), std::u16string::npos);
    FileAttributeData data;
    ASSERT_TRUE(GetFileAttributesEx(name, data));
    EXPECT_EQ(data.size, 0u);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 50u);

  std::u16string name;
  EXPECT_EQ(GetTempFileName(u"C:\\Temp2", u"ab", 0x1a2b, name), 0x1a2bu); // only builds
  EXPECT_EQ(name, u"C:\\Temp2\\ab1A2B.tmp");
  EXPECT_EQ(GetTempFileName(u"C:\\Temp2", u"ab", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ErrorDirectory);
}

TEST(FileSystem, CurrentFolderAndPathNames) {
  TempMachine machine;
  ASSERT_TRUE(SetCurrentDirectory(u"c:\\users\\USER\\"));
  EXPECT_EQ(GetCurrentDirectory(), u"C:\\users\\USER");
  std::u16string full;
  ASSERT_TRUE(GetFullPathName(u"..\\Public\\.\\Desktop", full));
  EXPECT_EQ(full, u"C:\\users\\Public\\Desktop");
  WriteText(machine.DriveC() + "/Users/user/notes.txt", "");
  EXPECT_NE(GetFileAttributes(u"notes.txt"), InvalidFileAttributes); // relative to it
  EXPECT_FALSE(SetCurrentDirectory(u"notes.txt"));
  EXPECT_EQ(GetLastError(), ErrorDirectory);
  std::u16string longName;
  EXPECT_TRUE(GetLongPathName(u"C:\\Users\\user\\notes.txt", longName));
  EXPECT_EQ(longName, u"C:\\Users\\user\\notes.txt");
  EXPECT_FALSE(GetLongPathName(u"C:\\Users\\user\\none.txt", longName));
  EXPECT_EQ(GetLastError(), ErrorFileNotFound);
  ASSERT_TRUE(SetCurrentDirectory(u"/tmp")); // the machine goes away after the test
  EXPECT_EQ(GetCurrentDirectory(), u"Z:\\tmp");
}

TEST(Sharing, HoldsWithinTheProcessWhereTheMachineRootIsReadOnly) {
  TempMachine machine;
  const std::string file = machine.Outside() + "/tool-input.bin";
  WriteText(file, "x");
  ::setenv("SETUP_HOST_ROOT", "/proc/kova-no-machine", 1); // nothing can be created there
  std::u16string path(file.begin(), file.end());
  FileHandle first = Open(path, GenericRead, 0);
  ASSERT_NE(first, InvalidFileHandle);
  EXPECT_EQ(Open(path, GenericRead, ShareAll), InvalidFileHandle);
  EXPECT_EQ(GetLastError(), ErrorSharingViolation);
  CloseHandle(first);
  FileHandle again = Open(path, GenericRead, 0);
  EXPECT_NE(again, InvalidFileHandle);
  CloseHandle(again);
  ::setenv("SETUP_HOST_ROOT", machine.Root().c_str(), 1);
}
