#include "ZUT/Base/file_system.h"
#include "core/setup_errors.h"
#include "core/setup_users.h"
#include "kova_fixture.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "product/action_uninstall.h"
#include "product/product_info_kova.h"
#include "product/setup_helper.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace kova_test;
namespace fs = std::filesystem;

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
  fs::path C() const { return machine->DriveC(); }

  void Write(const fs::path& file, const std::string& text = "x") {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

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
    const fs::path kova = C() / "KOVA";
    for (const char* file : {"KOVA.exe", "Elevator.exe", "System/kova_codec.dll",
                             "Skins/Dark/dark.vsk", "Uninstall.dat", "Uninstall.exe"})
      Write(kova / file);
    Write(kova / "KOVA.ini", "[System]\r\nVersion=5030\r\nUserMode=1\r\n");
    fs::create_directories(kova / "Plugins" / "Empty");
    Write(kova / "!Backup" / "KOVA 2026-12-01.zip");
    Write(kova / "Profile" / "KOVA.ini");
    Write(kova / "Foreign" / "notes.txt");
    Write(C() / "Users/user/AppData/Roaming/KOVA/KOVA.ini");
    return Record({u"KOVA.exe", u"Elevator.exe", u"System\\kova_codec.dll",
                   u"Skins\\Dark\\dark.vsk", u"Uninstall.dat", u"Uninstall.exe"});
  }

  void RunActions() {
    TSetupActionUninstallIntegration integration;
    integration.Run();
    TSetupActionUninstallFiles files;
    files.Run();
  }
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

    const fs::path kova = C() / "KOVA";
    for (const char* gone : {"KOVA.exe", "Elevator.exe", "System", "Skins", "Plugins",
                             "Uninstall.dat", "Uninstall.exe"})
      EXPECT_FALSE(fs::exists(kova / gone)) << gone;
    EXPECT_EQ(fs::exists(kova / "!Backup"), !c.backupGone);
    EXPECT_EQ(fs::exists(kova / "Profile"), !c.profileGone);
    EXPECT_EQ(fs::exists(C() / "Users/user/AppData/Roaming/KOVA"), !c.userProfileGone);
    EXPECT_TRUE(fs::exists(C() / "Users/user/AppData/Roaming"));
    EXPECT_EQ(fs::exists(kova / "Foreign/notes.txt"), !c.folderGone);
    EXPECT_EQ(fs::exists(kova), !c.folderGone);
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
      {u"C:\\Users\\user\\",
       {u"Extras\\Sub\\kova.dll", u"Desktop\\KOVA.lnk", u"Other\\..\\KOVA.exe"},
       {{u"C:\\Users\\user\\Extras\\Sub\\", ufRemoveIfEmpty},
        {u"C:\\Users\\user\\Extras\\", ufRemoveIfEmpty},
        {u"C:\\Users\\user\\!Backup\\", ufRemoveWithContents},
        {u"C:\\Users\\user\\", ufRemoveWithContents},
        {u"C:\\Users\\user\\", ufRemoveIfEmpty}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.destPath));
    setup.reset();
    machine.reset(); // before the next one, which remembers the variable it replaces
    machine = std::make_unique<TempMachine>();
    fs::create_directories(C() / "KOVA/Extras/Sub");
    fs::create_directories(C() / "Users/user/Extras/Sub");
    fs::create_directories(C() / "Users/user/Other");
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
  Write(C() / "KOVA/KOVA.exe");
  Write(C() / "Windows/win.ini");
  Write(C() / "Other/other.exe");
  Write(C() / "Users/Public/Desktop/Other.lnk");
  Uninstaller(
      u"/AUTO",
      Record({u"KOVA.exe", u"C:\\Windows\\win.ini", u"..\\Other\\other.exe", u"\\Windows\\win.ini",
              u"C:..\\Other\\other.exe", u"C:\\Users\\Public\\Desktop\\Other.lnk", u"KOVA.exe"}),
      u"C:\\KOVA\\");
  TZUTStringList files = TSetupActionUninstallFiles::CreateFileList();
  EXPECT_EQ(files.Text(), u"C:\\KOVA\\KOVA.exe\r\n");
  RunActions();
  EXPECT_FALSE(fs::exists(C() / "KOVA"));
  EXPECT_TRUE(fs::exists(C() / "Windows/win.ini"));
  EXPECT_TRUE(fs::exists(C() / "Other/other.exe"));
  EXPECT_TRUE(fs::exists(C() / "Users/Public/Desktop/Other.lnk"));
}

// An installation onto a drive's root, uninstalled with both options: the whole "installation
// folder" would be the drive. Only the recorded files and the product's own folders go.
TEST_F(UninstallTest, AnInstallationIntoADriveRootLosesOnlyItsOwnFiles) {
  Write(C() / "KOVA.exe");
  Write(C() / "System/kova_codec.dll");
  Write(C() / "Windows/win.ini");
  Write(C() / "Program Files/Other/other.exe");
  Write(C() / "Users/user/Documents/letter.txt");
  Write(C() / "Data/keep.txt");
  Write(C() / "Users/user/AppData/Roaming/KOVA/KOVA.ini");
  fs::create_directories(C() / "Users/user/Desktop");
  Uninstaller(u"/AUTO", Record({u"KOVA.exe", u"System\\kova_codec.dll"}), u"C:\\");
  setup->Settings().WriteString(u"Common", u"RemoveContent", u"1");
  RunActions();
  EXPECT_FALSE(fs::exists(C() / "KOVA.exe"));
  EXPECT_FALSE(fs::exists(C() / "System"));
  EXPECT_TRUE(fs::exists(C() / "Windows/win.ini"));
  EXPECT_TRUE(fs::exists(C() / "Program Files/Other/other.exe"));
  EXPECT_TRUE(fs::exists(C() / "Users/user/Documents/letter.txt"));
  EXPECT_TRUE(fs::exists(C() / "Users/user/Desktop"));
  EXPECT_TRUE(fs::exists(C() / "Data/keep.txt"));
}

TEST_F(UninstallTest, WithoutARecordNothingIsDeleted) {
  Write(C() / "KOVA/KOVA.exe");
  fs::create_directories(C() / "KOVA/Empty");
  Create(u"/AUTO=C:\\KOVA\\",
         {{u"Install.xml", KovaScript()}, {u"English.lng", "[Common]\r\nA9=Removing\r\n"}});
  TSetupActionUninstallFiles files;
  try {
    files.Execute();
    ADD_FAILURE() << "no error";
  } catch (const EInstallerInstallError& e) {
    EXPECT_EQ(e.Message(), u"Cannot locate \"Uninstall.ini\" file in setup archive");
  }
  EXPECT_TRUE(fs::exists(C() / "KOVA/KOVA.exe"));
  EXPECT_TRUE(fs::exists(C() / "KOVA/Empty"));
}

TEST(ProtectedFolders, SystemAndUserFoldersAndWhatHoldsThemAreProtected) {
  TempMachine machine;
  fs::create_directories(machine.DriveC() + "/Users/anna");
  {
    platform::RegKeyHolder key;
    ASSERT_EQ(platform::RegCreateKeyEx(
                  platform::HKeyLocalMachine,
                  u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-21-9",
                  platform::KeyAllAccess, key.Ref()),
              platform::ErrorSuccess);
    ASSERT_EQ(platform::RegWriteString(key.Get(), u"ProfileImagePath", u"C:\\Users\\anna",
                                       platform::RegExpandSz),
              platform::ErrorSuccess);
  }
  const TSetupProtectedFolders folders;
  for (const char16_t* path : {u"C:\\",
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
                               u"C:\\Users\\user\\",
                               u"C:\\Users\\user\\AppData\\",
                               u"C:\\Users\\user\\Desktop\\",
                               u"C:\\Users\\anna\\",
                               u"C:\\Users\\Public\\",
                               u"C:\\ProgramData\\",
                               u"\\\\?\\C:\\Users\\user\\",
                               u"C:\\Users\\user\\AppData\\Local\\Temp\\",
                               u"KOVA\\",
                               u"\\KOVA\\",
                               u""}) {
    EXPECT_TRUE(folders.Protects(path)) << platform::Utf16ToUtf8(path);
  }
  for (const char16_t* path :
       {u"C:\\KOVA\\", u"C:\\Program Files (x86)\\KOVA\\",
        u"C:\\Users\\user\\AppData\\Roaming\\KOVA\\", u"C:\\Users\\anna\\AppData\\Roaming\\KOVA\\",
        u"C:\\Windows\\..\\KOVA\\"}) {
    EXPECT_FALSE(folders.Protects(path)) << platform::Utf16ToUtf8(path);
  }

  // Both recursive deletes of the product leave such a folder with what it holds.
  const fs::path desktop = fs::path(machine.DriveC()) / "Users/user/Desktop";
  std::ofstream(desktop / "KOVA.lnk") << "link";
  TSetupHelper::RemoveFolder(u"C:\\Users\\user\\Desktop\\", false);
  TSetupHelper::RemoveFolder(u"C:\\Users\\user\\", false);
  EXPECT_TRUE(fs::exists(desktop / "KOVA.lnk"));
  TSetupHelper::CopyFolder(u"C:\\Users\\user\\Desktop\\", u"C:\\Copy\\", true);
  EXPECT_TRUE(fs::exists(desktop / "KOVA.lnk"));
  EXPECT_TRUE(fs::exists(fs::path(machine.DriveC()) / "Copy/KOVA.lnk"));
  // Other folders still go.
  TSetupHelper::CopyFolder(u"C:\\Copy\\", u"C:\\Moved\\", true);
  EXPECT_FALSE(fs::exists(fs::path(machine.DriveC()) / "Copy"));
  TSetupHelper::RemoveFolder(u"C:\\Moved\\", false);
  EXPECT_FALSE(fs::exists(fs::path(machine.DriveC()) / "Moved"));
}

} // namespace
