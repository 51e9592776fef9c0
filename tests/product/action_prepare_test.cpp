// The backup and clean-up before the new files are extracted, on an emulated machine with an
// older installation laid out by hand.
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/format.h"
#include "ZUT/Base/string_list.h"
#include "core/setup_errors.h"
#include "core/setup_file_list.h"
#include "core/summary_builder.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/shell_folders.h"
#include "platform/system.h"
#include "product/action_prepare.h"
#include "product/kova_fixture.h"
#include "support/zip_check.h"
#ifndef _WIN32
#include "tools/run_tool.h"
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using namespace kova_test;

const std::u16string Dest = u"C:\\Kova\\";

std::u16string SpecialFolder(int csidl) {
  std::u16string path;
  EXPECT_TRUE(platform::GetSpecialFolderPath(csidl, path)) << csidl;
  return path;
}

// The user's roaming application data on the test's machine, with "\\".
std::u16string Roaming() {
  return SpecialFolder(platform::CsidlAppData | platform::CsidlFlagDontVerify) + u"\\";
}

// The name the backup files the user's profile under: that of the user's own folder.
std::string UserName() {
  return platform::Utf16ToUtf8(
      zut::ExtractName(SpecialFolder(platform::CsidlProfile | platform::CsidlFlagDontVerify)));
}

// The version being installed, with the files the extraction will write.
std::string PrepareScript() {
  return R"(<setup-script><product><Settings>
    <s name="ProductName" value="KOVA"/><s name="ProductVersion" value="5.03"/>
    <s name="ProductVersionId" value="5030"/>
  </Settings><Components>
    <File name="$DEST\KOVA.exe"/><File name="$DEST\Skins\Aurora.vsk5">Aurora.vsk5</File>
  </Components></product></setup-script>)";
}

std::string PrepareLanguage() {
  return "[File]\r\nName=English\r\nLangId=1033\r\nFamily=EN\r\n"
         "[Common]\r\nA1=Backing up\r\nA3=Deleting\r\nA5=Updating\r\n"
         "[PageSetup]\r\nLB1=Folder:\r\nTitle=Setup\r\nCB1=Update\r\nCB2=Per-user install\r\n"
         "CB3=Portable install\r\nCB4=Back up\r\nW3=Another copy is installed\r\n";
}

bool Exists(std::u16string_view path) {
  return zut::FileExists(path);
}

class ActionPrepareTest : public KovaFixture {
protected:
  void SetUp() override {
    KovaFixture::SetUp();
    RemoveProfiles();
  }
  void TearDown() override {
    RemoveProfiles();
    KovaFixture::TearDown();
  }
  // Under Wine the profiles are the prefix's own user's, which the machine does not renew for
  // each test as the emulation does.
  static void RemoveProfiles() {
#ifdef _WIN32
    std::error_code ignored;
    for (const char16_t* name : {u"KOVA", u"KOVA3"})
      fs::remove_all(fs::path(Roaming() + name), ignored);
#endif
  }

  TSetup& CreatePrepare(std::u16string_view commandLine) {
    TSetup& s = Create(commandLine,
                       {{u"Install.xml", PrepareScript()}, {u"English.lng", PrepareLanguage()}});
    s.Resources().InitializeLanguages();
    return s;
  }

  // A copy of 4.50 in Dest with its user's profile, and four earlier backups.
  static void LayOutVersion450() {
    Install(Dest, 4500);
    for (const char16_t* name :
         {u"KOVA.exe", u"Old.dll", u"AlbumArts.db", u"Skins\\Mine.vsk4", u"Skins\\Aurora.vsk5",
          u"Plugins\\Audio\\Eq.dll", u"Plugins\\Scrobbler\\Scrobbler.dll",
          u"Plugins\\Updater\\Sub\\Up.dll", u"Plugins\\TagEditor\\Tag.dll", u"Docs\\Old\\Notes.txt",
          u"!Backup\\notes.txt", u"!Backup\\Sub\\Deep.zip"})
      WriteFile(Dest + name, "old " + platform::Utf16ToUtf8(name));
    for (int day = 1; day <= 4; ++day)
      WriteFile(Dest + u"!Backup\\z Before install 4.50 [2020.01.0" + zut::IntToStr(day) +
                u" 10-00-00].zip");
    WriteIni(Roaming() + u"KOVA\\KOVA.ini", u"[Options]\r\nVolume=80\r\n");
    WriteFile(Roaming() + u"KOVA\\KOVA-cat.db", "catalogue");
  }

  // The file as std::filesystem reaches it.
  std::string Linux(std::u16string_view windowsPath) const {
#ifdef _WIN32
    return platform::Utf16ToUtf8(windowsPath);
#else
    std::string path = platform::Utf16ToUtf8(windowsPath.substr(3));
    std::replace(path.begin(), path.end(), '\\', '/');
    return machine->DriveC() + "/" + path;
#endif
  }

  // The zip archives directly in the backup folder, file names only, sorted.
  std::vector<std::string> Backups() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Linux(Dest + u"!Backup\\")))
      if (entry.path().extension() == ".zip")
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The archive's entry names, sorted, after Python's zipfile (on Linux) and our own reader
  // found every entry intact.
  static std::vector<std::string> ZipEntries(const std::string& zip) {
    std::vector<zip_check::Entry> read;
    EXPECT_EQ(zip_check::Read(std::filesystem::u8path(zip), read), "");
    std::vector<std::string> names;
    for (const zip_check::Entry& entry : read)
      names.push_back(entry.name);
    std::sort(names.begin(), names.end());
#ifndef _WIN32
    ToolResult r = RunTool("/usr/bin/python3", {"-c",
                                                "import sys, zipfile\n"
                                                "z = zipfile.ZipFile(sys.argv[1])\n"
                                                "assert z.testzip() is None\n"
                                                "print('\\n'.join(sorted(z.namelist())))\n",
                                                zip});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<std::string> pythonNames;
    std::istringstream lines(r.Out);
    for (std::string line; std::getline(lines, line);)
      pythonNames.push_back(line);
    EXPECT_EQ(pythonNames, names);
#endif
    return names;
  }
};

TEST_F(ActionPrepareTest, UpdateArchivesTheOldCopyAndProfileThenKeepsOnlyUserData) {
  LayOutVersion450();
  CreatePrepare(u"/AUTO=C:\\Kova");
  ASSERT_TRUE(setup->HasFlag(sfUpdate));
  TSetupActionPrepare action;
  action.Run();

  // Two old backups go; the two newest stay beside the new one. Other files stay.
  std::vector<std::string> backups = Backups();
  ASSERT_EQ(backups.size(), 3u);
  EXPECT_EQ(backups[0], "z Before install 4.50 [2020.01.03 10-00-00].zip");
  EXPECT_EQ(backups[1], "z Before install 4.50 [2020.01.04 10-00-00].zip");
  EXPECT_TRUE(backups[2].starts_with("z Before install 5.03 [")) << backups[2];
  EXPECT_TRUE(Exists(Dest + u"!Backup\\notes.txt"));
  EXPECT_TRUE(Exists(Dest + u"!Backup\\Sub\\Deep.zip"));

  EXPECT_EQ(
      ZipEntries(Linux(Dest + u"!Backup\\") + backups[2]),
      (std::vector<std::string>{
          "Profiles/" + UserName() + "/KOVA-cat.db", "Profiles/" + UserName() + "/KOVA.ini",
          "Program/Docs/Old/Notes.txt", "Program/KOVA.exe", "Program/KOVA.ini", "Program/Old.dll",
          "Program/Plugins/Audio/Eq.dll", "Program/Plugins/Scrobbler/Scrobbler.dll",
          "Program/Plugins/TagEditor/Tag.dll", "Program/Plugins/Updater/Sub/Up.dll",
          "Program/Skins/Aurora.vsk5", "Program/Skins/Mine.vsk4"}));

  struct Expectation {
    std::u16string path;
    bool stays;
  } files[] = {
      {u"KOVA.exe", false},                         // about to be installed
      {u"Skins\\Aurora.vsk5", false},               // the same
      {u"Old.dll", false},                          // archived
      {u"AlbumArts.db", false},                     // removed without being archived
      {u"Docs\\Old\\Notes.txt", false},             //
      {u"Skins\\Mine.vsk4", true},                  // the user's own skin
      {u"Plugins\\Audio\\Eq.dll", true},            // plug-ins of 3.60 and later load
      {u"Plugins\\Scrobbler\\Scrobbler.dll", true}, // obsolete only before 4.00
      {u"Plugins\\TagEditor\\Tag.dll", false},      // obsolete before 5.03
      {u"Plugins\\Updater\\Sub\\Up.dll", false},    // obsolete in every version
  };
  for (const Expectation& f : files)
    EXPECT_EQ(Exists(Dest + f.path), f.stays) << platform::Utf16ToUtf8(f.path);
  // Folders emptied by the deletion go; the profile, carried over in place, stays.
  EXPECT_FALSE(zut::DirectoryExists(Dest + u"Docs\\Old\\"));
  EXPECT_FALSE(zut::DirectoryExists(Dest + u"Plugins\\Updater\\Sub\\"));
  EXPECT_FALSE(zut::DirectoryExists(Dest + u"Plugins\\TagEditor\\"));
  EXPECT_TRUE(Exists(Roaming() + u"KOVA\\KOVA-cat.db"));
  EXPECT_TRUE(Exists(Roaming() + u"KOVA\\KOVA.ini"));

  // An update from 4.50 runs only the profile's task.
  EXPECT_EQ(action.Tasks.size(), 1u);
  EXPECT_EQ(action.Total, 1 + 12);
  EXPECT_EQ(action.Processed, action.Total);
  EXPECT_EQ(action.Progress(), 100);
}

TEST_F(ActionPrepareTest, FreshInstallAndNoBackupArchiveNothing) {
  // Into an empty folder: nothing to archive, so no backup folder appears.
  CreatePrepare(u"/AUTO=C:\\New");
  TSetupActionPrepare fresh;
  fresh.Run();
  EXPECT_FALSE(zut::DirectoryExists(u"C:\\New\\!Backup\\"));
  EXPECT_EQ(fresh.Tasks.size(), 3u); // the old context menu, registration and shortcuts
  EXPECT_EQ(fresh.Progress(), 100);

  // Without a backup the old copy's own files stay; what is about to be installed and the
  // surplus backups still go.
  LayOutVersion450();
  CreatePrepare(u"/AUTO=C:\\Kova /NOBACKUP");
  ASSERT_TRUE(setup->HasFlag(sfNoBackup));
  TSetupActionPrepare noBackup;
  noBackup.Run();
  EXPECT_EQ(Backups().size(), 3u);
  EXPECT_FALSE(Exists(Dest + u"!Backup\\z Before install 4.50 [2020.01.01 10-00-00].zip"));
  EXPECT_TRUE(Exists(Dest + u"Old.dll"));
  EXPECT_TRUE(Exists(Dest + u"AlbumArts.db"));
  EXPECT_FALSE(Exists(Dest + u"KOVA.exe"));
  EXPECT_FALSE(Exists(Dest + u"Plugins\\Updater\\Sub\\Up.dll"));
  EXPECT_EQ(noBackup.Total, 1);
}

TEST_F(ActionPrepareTest, PruningKeepsThisRunsArchiveAndGoesByTheTimeStamps) {
  struct Case {
    const char* name;
    std::u16string commandLine;
    std::vector<std::u16string> archives; // in the backup folder before the run
    std::vector<std::u16string> pruned;
  } cases[] = {
      // Archives of a newer version, made by a clock ahead of this one: by name and by time
      // they come after this run's archive, which still stays.
      {"this run's archive",
       u"/AUTO=C:\\Kova",
       {u"z Before install 9.90 [2090.01.01 10-00-00].zip",
        u"z Before install 9.90 [2090.01.02 10-00-00].zip",
        u"z Before install 9.90 [2090.01.03 10-00-00].zip"},
       {u"z Before install 9.90 [2090.01.01 10-00-00].zip"}},
      // "10.00" sorts before "9.90" by name but is newer; a name without a time stamp counts
      // by its file's time (now), a stamp that is no date as well.
      {"time stamps",
       u"/AUTO=C:\\Kova /NOBACKUP",
       {u"z Before install 9.90 [2020.01.01 10-00-00].zip",
        u"z Before install 9.90 [2020.01.02 10-00-00].zip",
        u"z Before install 10.00 [2021.01.01 10-00-00].zip",
        u"z Before install 10.00 [2021.01.02 10-00-00].zip", u"Mine.zip",
        u"z Before install 9.90 [2020.13.01 10-00-00].zip"},
       {u"z Before install 9.90 [2020.01.01 10-00-00].zip",
        u"z Before install 9.90 [2020.01.02 10-00-00].zip",
        u"z Before install 10.00 [2021.01.01 10-00-00].zip"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine.reset();
    machine = std::make_unique<TempMachine>();
    Install(Dest, 4500);
    WriteFile(Dest + u"Docs\\Mine.txt", "the user's");
    for (const std::u16string& archive : c.archives)
      WriteFile(Dest + u"!Backup\\" + archive);
    CreatePrepare(c.commandLine);
    TSetupActionPrepare action;
    action.Run();
    for (const std::u16string& archive : c.archives) {
      const bool pruned = std::find(c.pruned.begin(), c.pruned.end(), archive) != c.pruned.end();
      EXPECT_EQ(Exists(Dest + u"!Backup\\" + archive), !pruned) << platform::Utf16ToUtf8(archive);
    }
    if (setup->HasFlag(sfNoBackup))
      continue;
    // The user's file is gone from the folder, but this run's archive holds it.
    ASSERT_TRUE(Exists(action.Archive));
    const std::vector<std::string> entries = ZipEntries(Linux(action.Archive));
    EXPECT_TRUE(std::find(entries.begin(), entries.end(), "Program/Docs/Mine.txt") !=
                entries.end());
  }
}

TEST_F(ActionPrepareTest, BackupStampsAreReadOnlyWhenTheyAreRealDatesAndTimes) {
  uint64_t early = 0, late = 0;
  ASSERT_TRUE(TSetupActionPrepare::ParseBackupStamp(u"2020.02.29 23-59-59", early));
  ASSERT_TRUE(TSetupActionPrepare::ParseBackupStamp(u"2020.03.01 00-00-00", late));
  EXPECT_EQ(late - early, 10'000'000u); // one second apart, on the file times' scale
  // 1601-01-01 is where file times begin.
  uint64_t origin = 1;
  ASSERT_TRUE(TSetupActionPrepare::ParseBackupStamp(u"1601.01.01 00-00-00", origin));
  EXPECT_EQ(origin, 0u);
  for (std::u16string_view bad :
       {u"2021.02.29 10-00-00", u"2020.13.01 10-00-00", u"2020.01.01 24-00-00",
        u"2020.01.01 10-60-00", u"2020-01-01 10-00-00", u"2020.01.01 10-00-0x",
        u"2020.01.01 10-00-00 ", u"1600.12.31 23-59-59", u""}) {
    uint64_t time = 0;
    EXPECT_FALSE(TSetupActionPrepare::ParseBackupStamp(bad, time)) << platform::Utf16ToUtf8(bad);
  }
}

TEST_F(ActionPrepareTest, OnlyAFolderHoldingAnInstalledCopyIsArchivedAndCleared) {
  struct Case {
    const char16_t* marker; // the file that shows an installed copy; none for a foreign folder
    bool installed;
  } cases[] = {
      {nullptr, false},
      {u"KOVA.ini", true},
      {u"KOVA3.ini", true},
      {u"Uninstall.dat", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker ? platform::Utf16ToUtf8(c.marker) : "none");
    machine.reset();
    machine = std::make_unique<TempMachine>();
    if (c.marker)
      WriteFile(Dest + c.marker, "[System]\r\n");
    for (const char16_t* name :
         {u"Letter.doc", u"Plugins\\Updater\\Up.dll", u"!Backup\\a.zip", u"!Backup\\b.zip",
          u"!Backup\\c.zip", u"!Backup\\d.zip", u"KOVA.exe"})
      WriteFile(Dest + name, "theirs");
    CreatePrepare(u"/AUTO=C:\\Kova");
    TSetupActionPrepare action;
    action.Run();
    EXPECT_EQ(action.InstalledCopy, c.installed);
    // What the run installs goes first in every case; the rest only with an installed copy.
    EXPECT_FALSE(Exists(Dest + u"KOVA.exe"));
    for (const char16_t* name : {u"Letter.doc", u"Plugins\\Updater\\Up.dll", u"!Backup\\a.zip"})
      EXPECT_EQ(Exists(Dest + name), !c.installed) << platform::Utf16ToUtf8(name);
    EXPECT_EQ(Backups().size(), c.installed ? 3u : 4u);
  }
}

TEST_F(ActionPrepareTest, AFileHeldForWritingStopsTheBackupAndNothingIsDeleted) {
  LayOutVersion450();
  const std::u16string held = Dest + u"Old.dll";
  const platform::FileHandle handle = platform::CreateFile(
      held, platform::GenericWrite, platform::FileShareRead | platform::FileShareWrite,
      platform::CreationDisposition::OpenExisting);
  ASSERT_NE(handle, platform::InvalidFileHandle);
  CreatePrepare(u"/AUTO=C:\\Kova");
  try {
    TSetupActionPrepare().Run();
    ADD_FAILURE() << "no error";
  } catch (const EInstallerBackupError& e) {
    const std::u16string start =
        u"An error occurs while backuping the \"C:\\Kova\\Old.dll\" file (" +
        zut::IntToStr(zut::FileSize(held)) + u")\r\n";
    EXPECT_TRUE(e.Message().starts_with(start)) << e.what();
    EXPECT_TRUE(
        e.Message().ends_with(u"\r\n" + zut::SysErrorMessage(platform::ErrorSharingViolation)))
        << e.what();
  }
  platform::CloseHandle(handle);

  // Every old file is still there, and so is the partial archive, readable.
  for (const char16_t* name : {u"KOVA.exe", u"AlbumArts.db", u"Plugins\\Updater\\Sub\\Up.dll",
                               u"Docs\\Old\\Notes.txt", u"KOVA.ini"})
    EXPECT_TRUE(Exists(Dest + name)) << platform::Utf16ToUtf8(name);
  EXPECT_TRUE(Exists(Roaming() + u"KOVA\\KOVA.ini"));
  std::vector<std::string> backups = Backups();
  ASSERT_EQ(backups.size(), 5u);
  // The profile is listed before the program folder.
  std::vector<std::string> entries = ZipEntries(Linux(Dest + u"!Backup\\") + backups[4]);
  EXPECT_TRUE(std::find(entries.begin(), entries.end(), "Profiles/" + UserName() + "/KOVA.ini") !=
              entries.end());
  EXPECT_TRUE(std::find(entries.begin(), entries.end(), "Program/Old.dll") == entries.end());
}

TEST_F(ActionPrepareTest, BackupsOf2GiBOrMoreAreRefusedBeforeAnythingIsWritten) {
  // Sparse files: the sizes count, not the blocks on disk.
  WriteFile(Dest + u"small.txt", "x");
  WriteFile(Dest + u"big.bin", "");
  const int64_t limit = TSetupActionPrepare::BackupSizeLimit;
  TSetupFileList files;
  files.Add(Dest + u"small.txt", u"small.txt");
  files.Add(Dest + u"big.bin", u"big.bin");
  fs::resize_file(Linux(Dest + u"big.bin"), static_cast<uintmax_t>(limit - 2));
  EXPECT_NO_THROW(TSetupActionPrepare::CheckBackupSize(files));

  fs::resize_file(Linux(Dest + u"big.bin"), static_cast<uintmax_t>(limit - 1));
  Install(Dest, 4500); // only an installed copy is archived
  CreatePrepare(u"/AUTO=C:\\Kova");
  try {
    TSetupActionPrepare().Run();
    ADD_FAILURE() << "no error";
  } catch (const EInstallerBackupError& e) {
    EXPECT_EQ(e.Message(), u"Too many files for backup");
  }
  EXPECT_FALSE(zut::DirectoryExists(Dest + u"!Backup\\"));
  EXPECT_TRUE(Exists(Dest + u"big.bin"));
}

TEST_F(ActionPrepareTest, AFailedProfileCopyStopsTheRunBeforeAnythingIsDeleted) {
  // Version 3.60 kept the profile in "KOVA3"; a file stands where the new folder must go.
  Install(Dest, 3600);
  WriteFile(Dest + u"System\\kova_menu32.dll");
  WriteFile(Dest + u"KOVA3.exe");
  WriteFile(Roaming() + u"KOVA3\\KOVA3.ini");
  WriteFile(Roaming() + u"KOVA", "in the way");
  CreatePrepare(u"/AUTO=C:\\Kova");
  ASSERT_TRUE(setup->HasFlag(sfUpdate));
  try {
    TSetupActionPrepare().Run();
    ADD_FAILURE() << "no error";
  } catch (const EInstallerInstallError& e) {
    EXPECT_EQ(e.Message(),
              u"Cannot copy \"" + Roaming() + u"KOVA3\\\" to \"" + Roaming() + u"KOVA\\\"");
  }
  for (const std::u16string& path : {Dest + u"System\\kova_menu32.dll", Dest + u"KOVA3.exe",
                                     Dest + u"KOVA3.ini", Roaming() + u"KOVA3\\KOVA3.ini"})
    EXPECT_TRUE(Exists(path)) << platform::Utf16ToUtf8(path);
  EXPECT_EQ(Backups().size(), 1u);
}

TEST_F(ActionPrepareTest, SummaryNamesTheFolderTheKindOfInstallAndTheBackup) {
  struct Case {
    int32_t installed;    // the version whose configuration file Dest holds; 0: none
    const char16_t* file; // a further file in Dest, or nullptr
    std::u16string commandLine;
    std::u16string lines;
  } cases[] = {
      {4500, nullptr, u"/AUTO=C:\\Kova", u"Update\r\nBack up"},
      {3500, nullptr, u"/AUTO=C:\\Kova", u"Update\r\nBack up"}, // "KOVA3.ini"
      {0, u"Uninstall.dat", u"/AUTO=C:\\Kova", u"Per-user install\r\nBack up"},
      {4500, nullptr, u"/AUTO=C:\\Kova /NOBACKUP", u"Update"},
      {0, nullptr, u"/AUTO=C:\\Kova /PORTABLE /NOBACKUP", u"Portable install"},
      // Without an installed copy the run backs nothing up, so the summary does not say it will.
      {0, nullptr, u"/AUTO=C:\\Kova", u"Per-user install"},
      {0, u"notes.txt", u"/AUTO=C:\\Kova", u"Per-user install"},
      {0, u"notes.txt", u"/AUTO=C:\\Kova /PORTABLE", u"Portable install"},
      // A copy this setup cannot update is named as another installation.
      {5400, nullptr, u"/AUTO=C:\\Kova",
       u"Per-user install\r\nBack up\r\n\r\nSetup\r\nAnother copy is installed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.commandLine) + " " + std::to_string(c.installed) + " " +
                 (c.file ? platform::Utf16ToUtf8(c.file) : ""));
    machine.reset();
    machine = std::make_unique<TempMachine>();
    if (c.installed)
      Install(Dest, c.installed);
    if (c.file)
      WriteFile(Dest + c.file);
    CreatePrepare(c.commandLine);
    TSetupSummaryBuilder builder;
    TSetupActionPrepare().BuildSummary(builder);
    EXPECT_EQ(builder.ToString(), u"Folder:\r\nC:\\Kova\\\r\n\r\nSetup\r\n" + c.lines + u"\r\n");
  }
}

TEST_F(ActionPrepareTest, BackupFileNameCarriesTheVersionAndTheLocalTime) {
  CreatePrepare(u"/AUTO=C:\\Kova");
  const std::u16string name = TSetupActionPrepare::GetBackupFileName();
  const std::u16string prefix = u"C:\\Kova\\!Backup\\z Before install 5.03 [";
  ASSERT_TRUE(name.starts_with(prefix)) << platform::Utf16ToUtf8(name);
  const std::string stamp = platform::Utf16ToUtf8(name.substr(prefix.size()));
  const platform::LocalDateTime now = platform::GetLocalTime();
  EXPECT_EQ(stamp.substr(0, 5), std::to_string(now.year) + ".");
  // yyyy.MM.dd hh-mm-ss].zip
  ASSERT_EQ(stamp.size(), 24u) << stamp;
  for (size_t i : {4u, 7u})
    EXPECT_EQ(stamp[i], '.');
  for (size_t i : {13u, 16u})
    EXPECT_EQ(stamp[i], '-');
  EXPECT_EQ(stamp.substr(19), "].zip");
}

} // namespace
