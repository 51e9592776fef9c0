#include "ZUT/Base/file_system.h"
#include "core/setup_errors.h"
#include "core/setup_users.h"
#include "kova_fixture.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "platform/text.h"
#include "product/action_uninstall.h"
#include "product/product_info_kova.h"
#include "product/setup_helper.h"
#include "support/leftovers.h"
#include "support/user_folders.h"

#include <vector>

namespace {

using namespace kova_test;
using test_support::Leftovers;
using test_support::SpecialFolder;

std::u16string Profile() {
  return SpecialFolder(platform::CsidlProfile);
}
std::u16string Roaming() {
  return SpecialFolder(platform::CsidlAppData);
}

bool Exists(std::u16string_view path) {
  return zut::FileExists(path) || zut::DirectoryExists(path);
}

std::string Utf16Le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// The record of an installation of files (entries as stored).
std::string Record(const std::vector<std::u16string>& entries) {
  std::u16string text = u"[Common]\r\nRemoveContent=1\r\n\r\n[Uninstall]\r\nCount=" +
                        zut::IntToStr(static_cast<int64_t>(entries.size())) + u"\r\n";
  for (size_t i = 0; i < entries.size(); ++i)
    text += zut::IntToStr(static_cast<int64_t>(i)) + u"=" + entries[i] + u"\r\n";
  return Utf16Le(text);
}

class UninstallTest : public KovaFixture {
protected:
  void TearDown() override {
    KovaFixture::TearDown();
    leftovers_.reset();
  }

  // Below the user's folders (or others that outlive the machine), removed after the test.
  std::u16string Kept(std::u16string path) { return leftovers_->Path(std::move(path)); }

  // The uninstaller of the given record working on destPath.
  TSetup& Uninstaller(std::u16string_view commandLine, const std::string& record,
                      std::u16string_view destPath) {
    Create(commandLine,
           {{u"Install.xml", KovaScript()},
            {u"English.lng", "[Common]\r\nA9=Removing $NAME from your computer...\r\n"}},
           {{u"Uninstall.ini", record}});
    EXPECT_EQ(setup->Mode(), smUninstall);
    setup->Resources().InitializeLanguages();
    setup->SetDestPath(destPath);
    return *setup;
  }

  // An installation in C:\KOVA\ with per-user profiles, backups, a portable profile folder,
  // a foreign file and empty folders; and the current user's profile of this version.
  std::string InstallKova() {
    const std::u16string kova = u"C:\\KOVA\\";
    // Elevator.exe is no program: starting it fails, which the uninstall goes past.
    for (const char16_t* file : {u"KOVA.exe", u"Elevator.exe", u"System\\kova_codec.dll",
                                 u"Skins\\Dark\\dark.vsk", u"Uninstall.dat", u"Uninstall.exe"})
      WriteFile(kova + file, "x");
    WriteFile(kova + u"KOVA.ini", "[System]\r\nVersion=5030\r\nUserMode=1\r\n");
    EXPECT_TRUE(zut::ForceDirectories(kova + u"Plugins\\Empty"));
    WriteFile(kova + u"!Backup\\KOVA 2026-12-01.zip", "x");
    WriteFile(kova + u"Profile\\KOVA.ini", "x");
    WriteFile(kova + u"Foreign\\notes.txt", "x");
    WriteFile(Kept(Roaming() + u"KOVA\\") + u"KOVA.ini", "x");
    return Record({u"KOVA.exe", u"Elevator.exe", u"System\\kova_codec.dll",
                   u"Skins\\Dark\\dark.vsk", u"Uninstall.dat", u"Uninstall.exe"});
  }

  void RunActions() {
    TSetupActionUninstallIntegration integration;
    integration.Run();
    TSetupActionUninstallFiles files;
    files.Run();
  }

private:
  std::unique_ptr<Leftovers> leftovers_ = std::make_unique<Leftovers>();
};

TEST_F(UninstallTest, TheUninstallerClosesTheProgramsThenRemovesIntegrationAndFiles) {
  Uninstaller(u"/AUTO /SILENT", Record({}), u"C:\\KOVA\\");
  std::vector<std::u16string_view> actions;
  setup->ProductInfo().PopulateActions(
      [&](const TSetupActionClass& actionClass) { actions.push_back(actionClass.Name); });
  EXPECT_EQ(actions, (std::vector<std::u16string_view>{u"TSetupActionCloseApplications",
                                                       u"TSetupActionUninstallIntegration",
                                                       u"TSetupActionUninstallFiles"}));
}

TEST_F(UninstallTest, BackupsAndContentGoAsTheSettingsSay) {
  struct Case {
    const char* name;
    std::u16string commandLine;
    const char* removeBackups; // nullptr: not set
    const char* removeContent;
    bool backupGone, profileGone, userProfileGone, folderGone;
  } cases[] = {
      {"nothing chosen", u"", nullptr, nullptr, false, false, false, false},
      {"automatic", u"/AUTO", nullptr, nullptr, true, false, false, false},
      {"automatic, backups kept", u"/AUTO", "0", nullptr, false, false, false, false},
      {"content only", u"", nullptr, "1", false, true, true, false},
      {"backups only", u"", "1", "0", true, false, false, false},
      {"both", u"", "1", "1", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setup.reset();
    machine.reset(); // before the next one, which remembers the variable it replaces
    machine = std::make_unique<TempMachine>();
    const std::string record = InstallKova();
    Uninstaller(c.commandLine, record, u"C:\\KOVA\\");
    if (c.removeBackups)
      setup->Settings().WriteString(u"Common", u"RemoveBackups",
                                    platform::Utf8ToUtf16(c.removeBackups));
    if (c.removeContent)
      setup->Settings().WriteString(u"Common", u"RemoveContent",
                                    platform::Utf8ToUtf16(c.removeContent));
    RunActions();

    const std::u16string kova = u"C:\\KOVA\\";
    for (const char16_t* gone : {u"KOVA.exe", u"Elevator.exe", u"System", u"Skins", u"Plugins",
                                 u"Uninstall.dat", u"Uninstall.exe"})
      EXPECT_FALSE(Exists(kova + gone)) << platform::Utf16ToUtf8(gone);
    EXPECT_EQ(Exists(kova + u"!Backup"), !c.backupGone);
    EXPECT_EQ(Exists(kova + u"Profile"), !c.profileGone);
    EXPECT_EQ(Exists(Roaming() + u"KOVA"), !c.userProfileGone);
    EXPECT_TRUE(zut::DirectoryExists(Roaming()));
    EXPECT_EQ(Exists(kova + u"Foreign\\notes.txt"), !c.folderGone);
    EXPECT_EQ(Exists(kova), !c.folderGone);
  }
}

TEST_F(UninstallTest, ActionsReportTheirStatusAndProgress) {
  Uninstaller(u"/AUTO", InstallKova(), u"C:\\KOVA\\");
  struct Listener : IInstallerNotify {
    std::vector<std::u16string> texts;
    void Notify(int32_t code, intptr_t param) override {
      if (code == snStatusText)
        texts.push_back(*reinterpret_cast<const std::u16string*>(param));
    }
  };
  auto listener = std::make_shared<Listener>();
  setup->AddListener(listener);
  std::vector<int32_t> integrationSteps, fileSteps;
  TSetupActionUninstallIntegration integration;
  ASSERT_EQ(integration.Tasks.size(), 3u);
  integration.OnProgress = [&](TSetupAction& a) { integrationSteps.push_back(a.Progress()); };
  integration.Run();
  TSetupActionUninstallFiles files;
  files.OnProgress = [&](TSetupAction& a) { fileSteps.push_back(a.Progress()); };
  files.Run();
  setup->RemoveListener(listener);

  EXPECT_EQ(integrationSteps, (std::vector<int32_t>{33, 67, 100}));
  // Six files, then ten folders: System, Skins\Dark, Skins, Plugins\Empty, Plugins, Profile,
  // Foreign, !Backup (the subfolder walk lists each after its children), and !Backup again
  // with its contents (an automatic run removes the backups), and the folder itself.
  ASSERT_FALSE(fileSteps.empty());
  EXPECT_EQ(fileSteps.front(), 100 / 16);
  EXPECT_EQ(fileSteps.back(), 100);
  EXPECT_TRUE(std::is_sorted(fileSteps.begin(), fileSteps.end()));
  EXPECT_EQ(listener->texts, (std::vector<std::u16string>{u"Removing KOVA from your computer...",
                                                          u"Removing KOVA from your computer..."}));
}

TEST_F(UninstallTest, FoldersAreListedChildrenFirstAndProtectedOnesNotAtAll) {
  using Listed = std::vector<std::pair<std::u16string, uintptr_t>>;
  const std::u16string profile = Profile();
  struct Case {
    std::u16string destPath;
    std::vector<std::u16string> record;
    Listed expected;
  } cases[] = {
      // Every subfolder, found or not in the record.
      {u"C:\\KOVA\\",
       {u"KOVA.exe"},
       {{u"C:\\KOVA\\Extras\\Sub\\", ufRemoveIfEmpty},
        {u"C:\\KOVA\\Extras\\", ufRemoveIfEmpty},
        {u"C:\\KOVA\\!Backup\\", ufRemoveWithContents},
        {u"C:\\KOVA\\", ufRemoveWithContents},
        {u"C:\\KOVA\\", ufRemoveIfEmpty}}},
      // A profile: its own folders (AppData, Desktop, Documents) are never searched or
      // listed, and of the others only those that hold recorded files.
      {profile,
       {u"Extras\\Sub\\kova.dll", u"Desktop\\KOVA.lnk", u"Other\\..\\KOVA.exe"},
       {{profile + u"Extras\\Sub\\", ufRemoveIfEmpty},
        {profile + u"Extras\\", ufRemoveIfEmpty},
        {profile + u"!Backup\\", ufRemoveWithContents},
        {profile, ufRemoveWithContents},
        {profile, ufRemoveIfEmpty}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.destPath));
    setup.reset();
    machine.reset(); // before the next one, which remembers the variable it replaces
    machine = std::make_unique<TempMachine>();
    ASSERT_TRUE(zut::ForceDirectories(u"C:\\KOVA\\Extras\\Sub"));
    ASSERT_TRUE(zut::ForceDirectories(Kept(profile + u"Extras\\") + u"Sub"));
    ASSERT_TRUE(zut::ForceDirectories(Kept(profile + u"Other")));
    Uninstaller(u"/AUTO", Record(c.record), c.destPath);
    setup->Settings().WriteString(u"Common", u"RemoveContent", u"1");
    TZUTStringList folders = TSetupActionUninstallFiles::CreateDirsList();
    Listed listed;
    for (int i = 0; i < folders.Count(); ++i)
      listed.emplace_back(folders[i], folders.Data(i));
    EXPECT_EQ(listed, c.expected);
  }
}

TEST_F(UninstallTest, EntriesOutsideTheFolderAreNeverDeleted) {
  const std::u16string windowsFile = Kept(u"C:\\Windows\\kova-test.ini");
  const std::u16string publicLink = Kept(u"C:\\Users\\Public\\Desktop\\Other.lnk");
  for (const std::u16string& file : {std::u16string(u"C:\\KOVA\\KOVA.exe"), windowsFile,
                                     std::u16string(u"C:\\Other\\other.exe"), publicLink})
    WriteFile(file, "x");
  Uninstaller(
      u"/AUTO",
      Record({u"KOVA.exe", windowsFile, u"..\\Other\\other.exe", u"\\Windows\\kova-test.ini",
              u"C:..\\Other\\other.exe", publicLink, u"KOVA.exe"}),
      u"C:\\KOVA\\");
  TZUTStringList files = TSetupActionUninstallFiles::CreateFileList();
  EXPECT_EQ(files.Text(), u"C:\\KOVA\\KOVA.exe\r\n");
  RunActions();
  EXPECT_FALSE(Exists(u"C:\\KOVA"));
  EXPECT_TRUE(zut::FileExists(windowsFile));
  EXPECT_TRUE(zut::FileExists(u"C:\\Other\\other.exe"));
  EXPECT_TRUE(zut::FileExists(publicLink));
}

// An installation onto a drive's root, uninstalled with both options: the whole "installation
// folder" would be the drive. Only the recorded files and the product's own folders go.
TEST_F(UninstallTest, AnInstallationIntoADriveRootLosesOnlyItsOwnFiles) {
  const std::vector<std::u16string> kept = {
      Kept(u"C:\\Windows\\kova-test.ini"), Kept(u"C:\\Program Files\\Other\\") + u"other.exe",
      Kept(SpecialFolder(platform::CsidlPersonal) + u"letter.txt"), u"C:\\Data\\keep.txt"};
  for (const std::u16string& file : kept)
    WriteFile(file, "x");
  WriteFile(u"C:\\KOVA.exe", "x");
  WriteFile(u"C:\\System\\kova_codec.dll", "x");
  WriteFile(Kept(Roaming() + u"KOVA\\") + u"KOVA.ini", "x");
  const std::u16string desktop = SpecialFolder(platform::CsidlDesktop);
  ASSERT_TRUE(zut::ForceDirectories(desktop));
  Uninstaller(u"/AUTO", Record({u"KOVA.exe", u"System\\kova_codec.dll"}), u"C:\\");
  setup->Settings().WriteString(u"Common", u"RemoveContent", u"1");
  RunActions();
  EXPECT_FALSE(Exists(u"C:\\KOVA.exe"));
  EXPECT_FALSE(Exists(u"C:\\System"));
  for (const std::u16string& file : kept)
    EXPECT_TRUE(zut::FileExists(file)) << platform::Utf16ToUtf8(file);
  EXPECT_TRUE(zut::DirectoryExists(desktop));
}

TEST_F(UninstallTest, WithoutARecordNothingIsDeleted) {
  WriteFile(u"C:\\KOVA\\KOVA.exe", "x");
  ASSERT_TRUE(zut::ForceDirectories(u"C:\\KOVA\\Empty"));
  Create(u"/AUTO=C:\\KOVA\\",
         {{u"Install.xml", KovaScript()}, {u"English.lng", "[Common]\r\nA9=Removing\r\n"}});
  TSetupActionUninstallFiles files;
  try {
    files.Execute();
    ADD_FAILURE() << "no error";
  } catch (const EInstallerInstallError& e) {
    EXPECT_EQ(e.Message(), u"Cannot locate \"Uninstall.ini\" file in setup archive");
  }
  EXPECT_TRUE(zut::FileExists(u"C:\\KOVA\\KOVA.exe"));
  EXPECT_TRUE(zut::DirectoryExists(u"C:\\KOVA\\Empty"));
}

TEST(ProtectedFolders, SystemAndUserFoldersAndWhatHoldsThemAreProtected) {
  TempMachine machine;
  Leftovers leftovers;
  // Another user, known from the profile list only.
  ASSERT_TRUE(zut::ForceDirectories(leftovers.Path(u"C:\\Users\\anna")));
  const std::u16string anna =
      u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-21-9";
  {
    platform::RegKeyHolder key;
    ASSERT_EQ(platform::RegCreateKeyEx(platform::HKeyLocalMachine, anna, platform::KeyAllAccess,
                                       key.Ref()),
              platform::ErrorSuccess);
    leftovers.Key(anna);
    ASSERT_EQ(platform::RegWriteString(key.Get(), u"ProfileImagePath", u"C:\\Users\\anna",
                                       platform::RegExpandSz),
              platform::ErrorSuccess);
  }
  const std::u16string profile = Profile(), roaming = Roaming(),
                       desktop = SpecialFolder(platform::CsidlDesktop);
  const TSetupProtectedFolders folders;
  for (const std::u16string& path :
       std::vector<std::u16string>{u"C:\\",
                                   u"c:",
                                   u"D:\\",
                                   u"\\\\server\\share\\",
                                   u"C:\\Windows\\",
                                   u"c:\\windows",
                                   u"C:\\Windows\\SysWOW64\\",
                                   u"C:\\KOVA\\..\\Windows\\",
                                   u"C:\\Windows.\\",
                                   u"C:\\Program Files\\",
                                   u"C:\\Program Files (x86)\\",
                                   u"C:\\Users\\",
                                   profile,
                                   SpecialFolder(platform::CsidlAppData) + u"..\\",
                                   desktop,
                                   u"C:\\Users\\anna\\",
                                   u"C:\\Users\\Public\\",
                                   u"C:\\ProgramData\\",
                                   u"\\\\?\\" + profile,
                                   zut::GetTempFolder(),
                                   u"KOVA\\",
                                   u"\\KOVA\\",
                                   u""}) {
    EXPECT_TRUE(folders.Protects(path)) << platform::Utf16ToUtf8(path);
  }
  for (const std::u16string& path : std::vector<std::u16string>{
           u"C:\\KOVA\\", u"C:\\Program Files (x86)\\KOVA\\", roaming + u"KOVA\\",
           u"C:\\Users\\anna\\AppData\\Roaming\\KOVA\\", u"C:\\Windows\\..\\KOVA\\"}) {
    EXPECT_FALSE(folders.Protects(path)) << platform::Utf16ToUtf8(path);
  }

  // Both recursive deletes of the product leave such a folder with what it holds.
  const std::u16string link = leftovers.Path(desktop + u"KOVA.lnk");
  WriteFile(link, "link");
  TSetupHelper::RemoveFolder(desktop, false);
  TSetupHelper::RemoveFolder(profile, false);
  EXPECT_TRUE(zut::FileExists(link));
  TSetupHelper::CopyFolder(desktop, u"C:\\Copy\\", true);
  EXPECT_TRUE(zut::FileExists(link));
  EXPECT_TRUE(zut::FileExists(u"C:\\Copy\\KOVA.lnk"));
  // Other folders still go.
  TSetupHelper::CopyFolder(u"C:\\Copy\\", u"C:\\Moved\\", true);
  EXPECT_FALSE(Exists(u"C:\\Copy"));
  TSetupHelper::RemoveFolder(u"C:\\Moved\\", false);
  EXPECT_FALSE(Exists(u"C:\\Moved"));
}

} // namespace
