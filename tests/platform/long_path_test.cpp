// The path length limit of the file calls and the extended "\\?\" form that lifts it, on the
// emulated machine: a path whose full form reaches MAX_PATH (260, CreateDirectory 248) fails
// before the file system sees it, with the error Windows gives for that call; the same path
// with "\\?\" in front works. The Win32 backend puts the prefix in front of every long path
// itself, and Wine takes a current folder of any length, so these stay host tests; how the
// extended form is taken is a contract test.
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/windows_path.h"
#include "support/temp_machine.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace platform;

namespace {

const std::u16string Extended = u"\\\\?\\";

// C:\Long\ and below it folders of 40 characters until the folder's path has at least
// `length` characters; created through the extended form.
std::u16string MakeDeepFolder(size_t length) {
  std::u16string folder = u"C:\\Long";
  EXPECT_TRUE(CreateDirectory(folder));
  while (folder.size() < length) {
    folder += u"\\" + std::u16string(40, static_cast<char16_t>(u'a' + folder.size() % 26));
    EXPECT_TRUE(CreateDirectory(Extended + folder)) << GetLastError();
  }
  return folder;
}

bool CreateEmpty(std::u16string_view path) {
  FileHandle file = CreateFile(path, GenericWrite, 0, CreationDisposition::CreateNew);
  return file != InvalidFileHandle && CloseHandle(file);
}

bool CanOpen(std::u16string_view path) {
  FileHandle file = CreateFile(path, GenericRead, FileShareRead, CreationDisposition::OpenExisting);
  return file != InvalidFileHandle && CloseHandle(file);
}

bool HasAttributes(std::u16string_view path) {
  return GetFileAttributes(path) != InvalidFileAttributes;
}

bool FindsEntries(std::u16string_view pattern) {
  FindData data;
  FindHandle find = FindFirstFile(pattern, data);
  return find != InvalidFindHandle && FindClose(find);
}

} // namespace

// Each call in turn: first with the plain long path, which must fail with the call's error
// and change nothing, then with the extended form, which must work (and prepares the next).
TEST(LongPaths, EachFileCallRefusesTheLongFormAndTakesTheExtendedOne) {
  TempMachine machine;
  const std::u16string folder = MakeDeepFolder(270);
  const std::u16string file = folder + u"\\file.txt";
  const std::u16string copy = folder + u"\\copy.txt";
  const std::u16string moved = folder + u"\\moved.txt";
  const std::u16string sub = folder + u"\\sub";
  ASSERT_GE(folder.size(), MaxPath);

  using Call = std::function<bool(const std::u16string& prefix)>;
  struct Case {
    const char* call;
    Call run;
    uint32_t error;
  } cases[] = {
      {"CreateDirectory", [&](auto& p) { return CreateDirectory(p + sub); },
       ErrorFilenameExcedRange},
      {"RemoveDirectory", [&](auto& p) { return RemoveDirectory(p + sub); }, ErrorPathNotFound},
      {"CreateFile new", [&](auto& p) { return CreateEmpty(p + file); }, ErrorPathNotFound},
      {"CreateFile open", [&](auto& p) { return CanOpen(p + file); }, ErrorPathNotFound},
      {"GetFileAttributes", [&](auto& p) { return HasAttributes(p + file); }, ErrorPathNotFound},
      {"GetFileAttributesEx",
       [&](auto& p) {
         FileAttributeData data;
         return GetFileAttributesEx(p + file, data);
       },
       ErrorPathNotFound},
      {"SetFileAttributes",
       [&](auto& p) { return SetFileAttributes(p + file, FileAttributeHidden); },
       ErrorPathNotFound},
      {"FindFirstFile", [&](auto& p) { return FindsEntries(p + folder + u"\\*"); },
       ErrorPathNotFound},
      {"CopyFile", [&](auto& p) { return CopyFile(p + file, p + copy, true); }, ErrorPathNotFound},
      {"MoveFileEx", [&](auto& p) { return MoveFileEx(p + copy, p + moved, 0); },
       ErrorPathNotFound},
      {"GetLongPathName",
       [&](auto& p) {
         std::u16string longName;
         return GetLongPathName(p + moved, longName);
       },
       ErrorPathNotFound},
      {"DeleteFile", [&](auto& p) { return DeleteFile(p + moved); }, ErrorPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    SetLastError(ErrorSuccess);
    EXPECT_FALSE(c.run(u""));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_TRUE(c.run(Extended)) << GetLastError();
  }
  EXPECT_FALSE(HasAttributes(Extended + moved)); // deleted by the extended call
  EXPECT_FALSE(HasAttributes(Extended + copy));
  EXPECT_TRUE(HasAttributes(Extended + file));
}

// The limit counts the full path with its NUL: 259 characters pass, 260 do not; CreateDirectory
// keeps 12 characters for an 8.3 name below the new folder. A relative path counts with the
// current folder, and the current folder itself stays within MAX_PATH.
TEST(LongPaths, TheLimitIsOnTheFullPath) {
  TempMachine machine;
  ASSERT_TRUE(CreateDirectory(u"C:\\Edge"));
  const std::u16string edge = u"C:\\Edge\\";
  const std::u16string file259 = edge + std::u16string(MaxPath - 1 - edge.size(), u'f');
  ASSERT_EQ(file259.size(), 259u);
  EXPECT_TRUE(CreateEmpty(file259));
  EXPECT_FALSE(CreateEmpty(file259 + u"g"));
  EXPECT_EQ(GetLastError(), ErrorPathNotFound);

  const std::u16string folder247 = edge + std::u16string(MaxDirectoryPath - 1 - edge.size(), u'd');
  EXPECT_FALSE(CreateDirectory(folder247 + u"e"));
  EXPECT_EQ(GetLastError(), ErrorFilenameExcedRange);
  ASSERT_TRUE(CreateDirectory(folder247));
  EXPECT_TRUE(CreateEmpty(folder247 + u"\\" + std::u16string(11, u'x'))); // 259 characters

  // From inside a folder of 247 characters a short relative name still passes the limit as
  // long as the full path stays below it.
  ASSERT_TRUE(SetCurrentDirectory(folder247));
  EXPECT_TRUE(HasAttributes(std::u16string(11, u'x')));
  EXPECT_FALSE(CreateEmpty(std::u16string(12, u'y')));
  EXPECT_EQ(GetLastError(), ErrorPathNotFound);
  ASSERT_TRUE(SetCurrentDirectory(u"C:\\"));

  const std::u16string deep = MakeDeepFolder(270);
  EXPECT_FALSE(SetCurrentDirectory(deep));
  EXPECT_EQ(GetLastError(), ErrorFilenameExcedRange);
}
