#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_search.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/streams.h"
#include "ZUT/Base/string_list.h"
#include "ZUT/Base/text_encoding.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "support/temp_machine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace zut;

namespace {
void WriteText(const std::string& hostPath, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
  std::ofstream(hostPath, std::ios::binary) << text;
}
} // namespace

TEST(PathText, SplitsAndJoinsAsTheLibraryDoes) {
  EXPECT_EQ(IncludeTrailingDelimiter(u""), u"");
  EXPECT_EQ(IncludeTrailingDelimiter(u"C:\\a"), u"C:\\a\\");
  EXPECT_EQ(IncludeTrailingDelimiter(u"C:\\a\\"), u"C:\\a\\");
  EXPECT_EQ(ExtractFolder(u"C:\\a\\b.txt"), u"C:\\a\\");
  EXPECT_EQ(ExtractFolder(u"C:b.txt"), u"C:");
  EXPECT_EQ(ExtractFolder(u"b.txt"), u"");
  EXPECT_EQ(ExtractName(u"a/b/c.txt"), u"c.txt");
  struct Case {
    const char16_t* name;
    const char16_t* ext;
    const char16_t* doubleExt;
  } cases[] = {
      {u"archive.tar.gz", u".gz", u".tar.gz"},
      {u"noext", u"", u""},
      {u"name. txt", u"", u""}, // a blank after the last point
      {u"dir.d\\file", u"", u""},
      {u"a b.tar.gz", u".gz", u".tar.gz"},
      {u"a.b c.gz", u".gz", u".gz"}, // the stop before ".gz" is a blank
      {u".profile", u".profile", u".profile"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(ExtractExt(k.name), k.ext);
    EXPECT_EQ(ExtractExt(k.name, true), k.doubleExt);
  }
  EXPECT_EQ(ChangeExt(u"a.tar.gz", u".zip"), u"a.tar.zip");
  EXPECT_EQ(ChangeExt(u"a.tar.gz", u".zip", true), u"a.zip");
  EXPECT_EQ(ChangeExt(u"Uninstall", u".dat"), u"Uninstall.dat");
}

TEST(PathText, LongPathsGetTheExtendedForm) {
  std::u16string longTail(280, u'x');
  EXPECT_EQ(ExtendedLengthPath(u"C:\\short"), u"C:\\short");
  EXPECT_EQ(ExtendedLengthPath(u"C:\\" + longTail), u"\\\\?\\C:\\" + longTail);
  EXPECT_EQ(ExtendedLengthPath(u"\\\\srv\\share\\" + longTail),
            u"\\\\?\\UNC\\srv\\share\\" + longTail);
  EXPECT_EQ(ExtendedLengthPath(u"\\\\?\\C:\\" + longTail), u"\\\\?\\C:\\" + longTail);
  std::u16string exactly259 = u"C:\\" + std::u16string(256, u'y');
  EXPECT_EQ(ExtendedLengthPath(exactly259), exactly259);
  EXPECT_EQ(ExtendedLengthPath(exactly259 + u"z"), u"\\\\?\\" + exactly259 + u"z");
  // Folders are created with room for an 8.3 name below them.
  std::u16string folder248 = u"C:\\" + std::u16string(245, u'd');
  EXPECT_EQ(ExtendedLengthPath(folder248), folder248);
  EXPECT_EQ(ExtendedLengthPath(folder248, platform::MaxDirectoryPath), u"\\\\?\\" + folder248);
  // The system no longer normalises an extended path, so the helper does it first: what the
  // plain path named, the extended one names too.
  EXPECT_EQ(ExtendedLengthPath(u"C:\\skip\\..\\.\\" + longTail + u"\\name. "),
            u"\\\\?\\C:\\" + longTail + u"\\name");
  EXPECT_EQ(ExtendedLengthPath(u"C:/" + longTail + u"/a"), u"\\\\?\\C:\\" + longTail + u"\\a");
  EXPECT_EQ(ExtendedLengthPath(u"//srv/share/" + longTail), u"\\\\?\\UNC\\srv\\share\\" + longTail);
}

TEST(PathText, CleaningMakesValidNames) {
  EXPECT_EQ(CleanFileName(u"Say \"Hi\": now"), u"Say 'Hi' now");
  EXPECT_EQ(CleanFileName(u"a/b\\c*d", u'_'), u"a_b_c_d");
  EXPECT_EQ(CleanFileName(u"  lead and trail. . .."), u"lead and trail");
  EXPECT_EQ(CleanFileName(u"."), u"."); // the first character always stays
  EXPECT_EQ(CleanFileName(u"tab\there\x01"), u"tabhere");
  EXPECT_EQ(CleanFileName(std::u16string(300, u'n')).size(), 260u);

  EXPECT_EQ(CleanPath(u"C:\\Pro:gram\\\\Files?\\a.txt"), u"C:\\Program\\Files\\a.txt");
  EXPECT_EQ(CleanPath(u"\\\\?\\C:\\dir. \\x\\"), u"C:\\dir\\x\\");
  EXPECT_EQ(CleanPath(u"\\\\server\\share\\a<b>\\c"), u"\\\\server\\share\\ab\\c");
  EXPECT_EQ(CleanPath(u"\\\\?\\UNC\\server\\share\\a<b>\\c\\"), u"\\\\server\\share\\ab\\c\\");
  EXPECT_EQ(CleanPath(u"\\\\?\\unc\\server\\share\\x"), u"\\\\server\\share\\x");
  EXPECT_EQ(CleanPath(u"C:\\"), u"C:\\");
  EXPECT_EQ(CleanPath(u"rel\\path"), u"rel\\path"); // no root: stays relative
  // Nothing is left of a component of dots once its trailing dots go, so it is dropped rather
  // than kept as "." (".." must never climb out of the folder either).
  EXPECT_EQ(CleanPath(u"C:\\a\\.\\b\\..\\c\\...\\ .\\d"), u"C:\\a\\b\\c\\d");
  EXPECT_EQ(CleanPath(u"C:\\a\\..\\"), u"C:\\a\\");
  EXPECT_EQ(CleanPath(u"\\\\server\\share\\..\\x"), u"\\\\server\\share\\x");
}

TEST(PathText, InFolderComparesResolvedComponents) {
  struct Case {
    const char16_t* path;
    const char16_t* folder;
    bool inside, insideOrSame;
  } cases[] = {
      {u"C:\\KOVA\\a.exe", u"C:\\KOVA\\", true, true},
      {u"c:\\kova\\SUB\\", u"C:\\KOVA", true, true},
      {u"C:\\KOVA\\", u"C:\\KOVA", false, true},
      {u"C:\\KOVA\\.\\", u"C:\\KOVA\\", false, true},
      {u"C:\\KOVA.\\x", u"C:\\KOVA\\", true, true},
      {u"C:\\KOVA\\..\\Windows\\x", u"C:\\KOVA\\", false, false},
      {u"C:\\KOVA Test\\x", u"C:\\KOVA\\", false, false},
      {u"D:\\KOVA\\x", u"C:\\KOVA\\", false, false},
      {u"\\\\?\\C:\\KOVA\\x", u"C:\\KOVA\\", true, true},
      {u"\\\\?\\C:\\KOVA\\..\\Windows", u"C:\\KOVA\\", false, false}, // ".." unresolved there
      {u"\\\\server\\share\\KOVA\\x", u"\\\\SERVER\\Share\\", true, true},
      {u"\\\\server\\other\\x", u"\\\\server\\share\\", false, false},
      {u"KOVA\\x", u"KOVA\\", false, false},
      {u"C:\\x", u"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.path) + " in " + platform::Utf16ToUtf8(c.folder));
    EXPECT_EQ(IsPathInFolder(c.path, c.folder), c.inside);
    EXPECT_EQ(IsPathInFolder(c.path, c.folder, true), c.insideOrSame);
  }
}

TEST(PathText, MaskLists) {
  EXPECT_TRUE(IsExtInMaskList(u"*.zip;*.exe;", u".EXE"));
  EXPECT_TRUE(IsExtInMaskList(u"*.exe;", u".exe"));
  EXPECT_FALSE(IsExtInMaskList(u"*.exe", u".exe")); // the last needs its ";"
  EXPECT_FALSE(IsExtInMaskList(u"*.exe;", u""));
  EXPECT_FALSE(IsExtInMaskList(u"*;", u".x"));
  EXPECT_FALSE(IsExtInMaskList(u"*.exe;", u".ex"));
}

TEST(Files, ExistenceSizeAndAttributes) {
  TempMachine machine;
  WriteText(machine.DriveC() + "/Data/file.bin", std::string(1234, 'z'));
  EXPECT_TRUE(FileExists(u"C:\\data\\FILE.bin"));
  EXPECT_FALSE(FileExists(u"C:\\Data"));
  EXPECT_TRUE(DirectoryExists(u"C:\\Data\\"));
  EXPECT_FALSE(DirectoryExists(u"C:\\Data\\file.bin"));
  EXPECT_FALSE(FileExists(u"Q:\\nothing"));
  EXPECT_EQ(FileSize(u"C:\\Data\\file.bin"), 1234);
  EXPECT_EQ(FileSize(u"C:\\Data\\none.bin"), 0);
  EXPECT_EQ(GetFileAttr(u"C:\\none"), -1);
  EXPECT_TRUE(SetFileAttr(u"C:\\Data\\file.bin", platform::FileAttributeReadOnly));
#ifdef _WIN32
  // Wine keeps no archive attribute: it reports one on every file.
  EXPECT_EQ(GetFileAttr(u"C:\\Data\\file.bin") & ~platform::FileAttributeArchive,
            platform::FileAttributeReadOnly);
#else
  EXPECT_EQ(GetFileAttr(u"C:\\Data\\file.bin"), platform::FileAttributeReadOnly);
#endif
  EXPECT_FALSE(FileDelete(u"C:\\Data\\file.bin"));
  EXPECT_TRUE(SetFileAttr(u"C:\\Data\\file.bin", 0));
  EXPECT_TRUE(FileRename(u"C:\\Data\\file.bin", u"C:\\Data\\renamed.bin"));
  WriteText(machine.DriveC() + "/Data/other.bin", "");
  EXPECT_FALSE(FileRename(u"C:\\Data\\other.bin", u"C:\\Data\\renamed.bin"));
  EXPECT_TRUE(FileCopy(u"C:\\Data\\renamed.bin", u"C:\\Data\\copy.bin", true));
  EXPECT_FALSE(FileCopy(u"C:\\Data\\renamed.bin", u"C:\\Data\\copy.bin", true));
  EXPECT_TRUE(FileDelete(u"C:\\Data\\copy.bin"));
}

TEST(Files, APathOf300CharactersWorksEverywhere) {
  TempMachine machine;
  std::u16string folder = u"C:\\Deep";
  while (folder.size() < 290)
    folder += u"\\Sub" + std::u16string(20, u's');
  std::u16string file = folder + u"\\payload.dat";
  ASSERT_GE(file.size(), 300u);
  ASSERT_TRUE(ForceFileDirectories(file));
  EXPECT_TRUE(DirectoryExists(folder));
  platform::FileHandle h = platform::CreateFile(ExtendedLengthPath(file), platform::GenericWrite, 0,
                                                platform::CreationDisposition::CreateNew);
  ASSERT_NE(h, platform::InvalidFileHandle);
  uint32_t written;
  platform::WriteFile(h, "12345", 5, written);
  platform::CloseHandle(h);
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(FileSize(file), 5);
  EXPECT_TRUE(SetFileAttr(file, platform::FileAttributeHidden));
  EXPECT_TRUE(FileCopy(file, folder + u"\\copy.dat", true));
  EXPECT_TRUE(FileRename(folder + u"\\copy.dat", folder + u"\\moved.dat"));
  TZUTStringList files;
  EnumFiles(folder, u"*.dat;", files);
  EXPECT_EQ(files.Count(), 2);
  EnumFiles(folder, u"", files);
  EXPECT_EQ(files.Count(), 2) << "no masks, no files";
  EXPECT_TRUE(SetFileAttr(file, 0));
  EXPECT_TRUE(FileDelete(file));
  EXPECT_TRUE(DirectoryDelete(u"C:\\Deep", true));
  EXPECT_FALSE(DirectoryExists(u"C:\\Deep"));
}

// Files in a deep folder are read and written through the streams as through the file
// calls: INI files, plain streams, and a relative name whose full path is long.
TEST(Files, StreamsAndIniFilesReachDeepFolders) {
  TempMachine machine;
  std::u16string folder = u"C:\\Deep";
  while (folder.size() < 220)
    folder += u"\\Level" + std::u16string(20, u'l');
  folder += u"\\" + std::u16string(249 - folder.size(), u'k');
  ASSERT_EQ(folder.size(), 250u);
  ASSERT_TRUE(ForceDirectories(folder)); // beyond CreateDirectory's own limit of 248
  folder += u"\\" + std::u16string(30, u'm');
  ASSERT_TRUE(ForceDirectories(folder));
  const std::u16string iniName = folder + u"\\KOVA.ini";
  ASSERT_GE(iniName.size(), platform::MaxPath);

  TZUTIniFile ini;
  ini.WriteString(u"System", u"Version", u"5030");
  ASSERT_TRUE(ini.SaveToFile(iniName, TZUTTextEncoding::Utf16LE())) << ini.LastFileError();
  TZUTIniFile loaded;
  loaded.LoadFromFile(iniName);
  EXPECT_EQ(loaded.LastFileError(), 0u);
  EXPECT_EQ(loaded.ReadString(u"System", u"Version", u""), u"5030");

  TMemoryStream bytes;
  bytes.WriteBytes("payload");
  bytes.SaveToFile(folder + u"\\data.bin");
  TMemoryStream back;
  back.LoadFromFile(folder + u"\\data.bin");
  EXPECT_EQ(back.View(), "payload");

  ASSERT_TRUE(platform::SetCurrentDirectory(u"C:\\Deep"));
  const std::u16string relative = folder.substr(8) + u"\\data.bin";
  TMemoryStream fromRelative;
  fromRelative.LoadFromFile(relative);
  EXPECT_EQ(fromRelative.View(), "payload");
  ASSERT_TRUE(platform::SetCurrentDirectory(u"C:\\"));
  EXPECT_TRUE(DirectoryDelete(u"C:\\Deep", true));
}

TEST(Folders, ForceCopyAndDelete) {
  TempMachine machine;
  EXPECT_TRUE(ForceDirectories(u"C:\\A\\B\\C\\"));
  EXPECT_TRUE(DirectoryExists(u"C:\\a\\b\\c"));
  EXPECT_TRUE(ForceDirectories(u"C:\\A\\B\\C"));
  EXPECT_FALSE(ForceDirectories(u"Q:\\X\\Y"));
  WriteText(machine.DriveC() + "/A/B/f", "");
  EXPECT_FALSE(ForceDirectories(u"C:\\A\\B\\f\\sub")); // a file in the way
  std::string outside = machine.Outside() + "/x/y/";
#ifdef _WIN32
  std::replace(outside.begin(), outside.end(), '/', '\\');
#endif
  EXPECT_TRUE(ForceDirectories(std::u16string(outside.begin(), outside.end())));
  EXPECT_TRUE(std::filesystem::is_directory(outside));

  const std::string src = machine.DriveC() + "/Src";
  WriteText(src + "/one.txt", "1");
  WriteText(src + "/two.exe", "2");
  WriteText(src + "/Sub/three.txt", "3");
  EXPECT_TRUE(DirectoryCopy(u"C:\\Src", u"C:\\Dst\\Flat", u"*.txt;", false));
  EXPECT_TRUE(FileExists(u"C:\\Dst\\Flat\\one.txt"));
  EXPECT_FALSE(FileExists(u"C:\\Dst\\Flat\\two.exe"));
  EXPECT_FALSE(DirectoryExists(u"C:\\Dst\\Flat\\Sub"));
  EXPECT_TRUE(DirectoryCopy(u"C:\\Src\\", u"C:\\Dst\\All\\", u"", true));
  EXPECT_TRUE(FileExists(u"C:\\Dst\\All\\Sub\\three.txt"));
  EXPECT_FALSE(DirectoryCopy(u"C:\\NoSource", u"C:\\Dst\\X", u"", true));

  // A read-only file stops the delete there and the folder stays.
  ASSERT_TRUE(SetFileAttr(u"C:\\Dst\\All\\Sub\\three.txt", platform::FileAttributeReadOnly));
  EXPECT_FALSE(DirectoryDelete(u"C:\\Dst\\All", true));
  EXPECT_TRUE(FileExists(u"C:\\Dst\\All\\Sub\\three.txt"));
  EXPECT_TRUE(DirectoryExists(u"C:\\Dst\\All"));
  ASSERT_TRUE(SetFileAttr(u"C:\\Dst\\All\\Sub\\three.txt", 0));
  EXPECT_FALSE(DirectoryDelete(u"C:\\Dst\\All", false)); // subfolders passed over
  EXPECT_TRUE(DirectoryDelete(u"C:\\Dst\\All", true));
  EXPECT_FALSE(DirectoryExists(u"C:\\Dst\\All"));
  EXPECT_FALSE(DirectoryRemove(u"C:\\Dst"));
}

// What a folder walk leaves or finds when the folder holds links to a user's folder and file.
// Whatever the walk, the user's files are all still there. The links are made with the Linux
// calls underneath the emulated machine.
#ifndef _WIN32
TEST(FileSystemWalks, NoneGoesThroughALink) {
  namespace fs = std::filesystem;
  using Names = std::vector<std::string>;
  // Everything below folder without following links, "/" between names, sorted.
  auto tree = [](const std::string& folder) {
    Names names;
    if (fs::exists(folder))
      for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
  };
  auto lines = [](const TZUTStringList& list) {
    Names names;
    for (int i = 0; i < list.Count(); ++i)
      names.push_back(platform::Utf16ToUtf8(list[i]));
    return names;
  };
  struct Case {
    const char* what;
    std::function<Names(const std::string& c)> run; // what it left or found
    Names expected;
  };
  const Case cases[] = {
      {"deleting the folder",
       [&](const std::string& c) {
         EXPECT_TRUE(DirectoryDelete(u"C:\\App", true));
         return tree(c + "/App");
       },
       {}},
      {"deleting the link to a folder itself",
       [&](const std::string& c) {
         EXPECT_TRUE(DirectoryDelete(u"C:\\App\\!Backup\\docs\\", true));
         return tree(c + "/App");
       },
       {"!Backup", "!Backup/note", "Sub", "Sub/own2.txt", "own.txt"}},
      {"deleting the link to a file itself",
       [&](const std::string& c) {
         EXPECT_TRUE(DirectoryDelete(u"C:\\App\\!Backup\\note", true));
         return tree(c + "/App");
       },
       {"!Backup", "!Backup/docs", "Sub", "Sub/own2.txt", "own.txt"}},
      {"copying the folder",
       [&](const std::string& c) {
         EXPECT_TRUE(DirectoryCopy(u"C:\\App", u"C:\\Copy", u"", true));
         return tree(c + "/Copy");
       },
       {"Sub", "Sub/own2.txt", "own.txt"}},
      {"searching the folder",
       [&](const std::string&) {
         TZUTStringList found;
         TZUTSearch search(found);
         search.SetPath(u"C:\\App");
         search.Start(true);
         return lines(found);
       },
       {"C:\\App\\own.txt", "C:\\App\\Sub\\own2.txt"}},
      {"listing the files of a folder",
       [&](const std::string&) {
         TZUTStringList found;
         EnumFiles(u"C:\\App\\!Backup", u"", found);
         EnumFiles(u"C:\\App\\!Backup", u"*.txt;", found);
         return lines(found);
       },
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TempMachine machine;
    const std::string c = machine.DriveC();
    WriteText(c + "/Users/user/Documents/letter.txt", "dear");
    WriteText(c + "/Users/user/Documents/Old/draft.txt", "draft");
    WriteText(c + "/Users/user/note.txt", "note");
    WriteText(c + "/App/own.txt", "1");
    WriteText(c + "/App/Sub/own2.txt", "2");
    fs::create_directories(c + "/App/!Backup");
    fs::create_directory_symlink(c + "/Users/user/Documents", c + "/App/!Backup/docs");
    fs::create_symlink(c + "/Users/user/note.txt", c + "/App/!Backup/note");

    EXPECT_EQ(k.run(c), k.expected);
    EXPECT_EQ(tree(c + "/Users/user/Documents"), (Names{"Old", "Old/draft.txt", "letter.txt"}));
    EXPECT_TRUE(fs::exists(c + "/Users/user/note.txt"));
  }
}

#endif

TEST(TempFiles, NamesFromThePrefixInTheTemporaryFolder) {
  TempMachine machine;
#ifndef _WIN32
  EXPECT_EQ(GetTempFolder(), u"C:\\Users\\user\\AppData\\Local\\Temp\\");
#endif
  std::u16string a = GetTempFileName(u"delete"), b = GetTempFileName(u"delete");
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.starts_with(GetTempFolder() + u"del"));
  EXPECT_TRUE(FileExists(a));
  EXPECT_EQ(FileSize(a), 0);
  EXPECT_TRUE(FileDelete(a));
  EXPECT_TRUE(FileDelete(b));

#ifndef _WIN32 // the emulated machine's temporary folder may go; the prefix's holds the tests'
  std::filesystem::remove_all(machine.DriveC() + "/Users/user/AppData/Local/Temp");
  try {
    GetTempFileName(u"x");
    FAIL() << "no error for a missing temporary folder";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), platform::ErrorDirectory);
  }
#endif
}

TEST(LongNames, RelativeAndTildePathsExpand) {
  TempMachine machine;
  WriteText(machine.DriveC() + "/Apps/KOVA/KOVA.ini", "");
  ASSERT_TRUE(platform::SetCurrentDirectory(u"C:\\Apps\\KOVA"));
  EXPECT_EQ(ExpandLongPath(u".\\KOVA.ini"), u"C:\\Apps\\KOVA\\KOVA.ini");
  EXPECT_EQ(ExpandLongPath(u"C:\\plain\\path"), u"C:\\plain\\path");
  // A long name with a tilde is its own long name (looked up, so written as stored).
  WriteText(machine.DriveC() + "/Tilde/longna~1.txt", "");
  EXPECT_EQ(ExpandLongPath(u"C:\\Tilde\\longna~1.txt"), u"C:\\Tilde\\longna~1.txt");
#ifdef _WIN32
  ASSERT_TRUE(platform::SetCurrentDirectory(u"C:\\"));
#else
  ASSERT_TRUE(platform::SetCurrentDirectory(u"/tmp")); // off the machine that goes
#endif
}
