// The update tasks on an emulated machine that holds an older version's installation,
// registrations, shortcuts and profiles.
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/shell.h"
#include "ZUT/Base/string_list.h"
#include "core/setup_app_repo.h"
#include "core/setup_errors.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "product/kova_fixture.h"
#include "product/profiles.h"
#include "product/update_tasks.h"
#include "support/build_file.h"
#include "support/com_server_log.h"
#include "support/elevator_calls.h"
#include "support/leftovers.h"
#include "support/user_folders.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

using test_support::BuildFile;
using test_support::ElevatorCalls;
using test_support::SpecialFolder;

namespace {

using namespace kova_test;

// The user's roaming application data, where the profiles are.
std::u16string Roaming() {
  return SpecialFolder(platform::CsidlAppData);
}

// The shortcuts an installation leaves: desktop links and Start menu folders.
std::u16string UserDesktop() {
  return SpecialFolder(platform::CsidlDesktop);
}
std::u16string PublicDesktop() {
  return SpecialFolder(platform::CsidlCommonDesktopDirectory);
}
std::u16string UserStartMenu() {
  return SpecialFolder(platform::CsidlStartMenu);
}
std::u16string CommonStartMenu() {
  return SpecialFolder(platform::CsidlCommonStartMenu);
}
std::u16string CommonPrograms() {
  return SpecialFolder(platform::CsidlCommonPrograms);
}

std::vector<std::u16string> Entries(const TZUTStringList& list) {
  std::vector<std::u16string> entries;
  for (int i = 0; i < list.Count(); ++i)
    entries.push_back(list[i]);
  return entries;
}

std::string Text(const std::vector<std::u16string>& entries) {
  std::string text;
  for (const auto& entry : entries)
    text += platform::Utf16ToUtf8(entry) + "\n";
  return text;
}

class UpdateTasksTest : public KovaFixture {
protected:
  void SetUp() override {
    KovaFixture::SetUp();
    // The user's profiles and shortcuts, the programs' registrations and a folder below one
    // the machine keeps: under Wine these outlive the test.
    for (const char16_t* name : {u"KOVA", u"KOVA3"}) {
      leftovers.Path(Roaming() + name);
      leftovers.Key(TSetupAppRepo::KeyPath(name));
    }
    for (const char16_t* name : {u"KOVA", u"KOVA3", u"Other"}) {
      const std::u16string n(name);
      for (const std::u16string& desktop : {UserDesktop(), PublicDesktop()})
        leftovers.Path(desktop + n + u".lnk");
      for (const std::u16string& menu : {UserStartMenu(), CommonPrograms(), CommonStartMenu()})
        leftovers.Path(menu + n);
    }
    leftovers.Path(u"C:\\Program Files (x86)\\KOVA");
  }
  void TearDown() override {
    KovaFixture::TearDown();
    test_support::SetComServerLog("");
    leftovers_.reset();
  }

  // The profile of the only user with an old profile, as the preparing action finds it.
  const TSetupProfileInfo& OnlyProfile() {
    profiles_ = std::make_unique<TSetupProfileInfoList>();
    profiles_->Populate();
    EXPECT_EQ(profiles_->Count(), 1);
    return profiles_->Items(0);
  }

  std::unique_ptr<test_support::Leftovers> leftovers_ = std::make_unique<test_support::Leftovers>();
  test_support::Leftovers& leftovers = *leftovers_;

private:
  std::unique_ptr<TSetupProfileInfoList> profiles_;
};

const char16_t* const Version3ProfileFiles[] = {
    u"KOVA3.ini",    u"KOVA3-cat.db",         u"kova3_menu.ini",   u"KOVA3ac.ini",
    u"KOVA3ate.ini", u"KOVA3-SkinLayout.ini", u"KOVA3.bak",        u"KOVA3ac.bak",
    u"KOVA3ate.bak", u"AlbumArts.db",         u"AlbumArtCache.db", u"AlbumArtsForURLs.db"};

TEST_F(UpdateTasksTest, PerUserUpdateFromVersion3CarriesTheProfileOverWithNewNames) {
  Install(u"C:\\Kova\\", 3600);
  WriteFile(u"C:\\Kova\\Skins\\Classic.vsk4");
  const std::u16string source = Roaming() + u"KOVA3\\", target = Roaming() + u"KOVA\\";
  for (const char16_t* name : Version3ProfileFiles)
    WriteFile(source + name, "old profile");
  CreateKova(u"/AUTO=C:\\Kova");
  ASSERT_TRUE(setup->HasFlag(sfUpdate));
  const TSetupProfileInfo& profile = OnlyProfile();

  // What the backup step queued: the old profile, and a stale entry in the new folder.
  TZUTStringList removal;
  for (const char16_t* name : Version3ProfileFiles)
    removal.Add(source + name);
  removal.Add(target + u"KOVA.ini");
  TSetupUpdateTaskUpdateConfigs(profile).Execute(&removal);

  std::vector<std::u16string> expected;
  for (const char16_t* name : Version3ProfileFiles)
    expected.push_back(source + name);
  for (const char16_t* name :
       {u"KOVA3-SkinLayout.ini", u"KOVA3.bak", u"KOVA3ac.bak", u"KOVA3ate.bak"})
    expected.push_back(target + name);
  expected.push_back(u"C:\\Kova\\Skins\\Classic.vsk4"); // "Compact" is not there
  expected.push_back(target + u"AlbumArts.db");
  expected.push_back(target + u"AlbumArtCache.db");
  EXPECT_EQ(Text(Entries(removal)), Text(expected));

  for (const char16_t* name : {u"KOVA.ini", u"KOVA-cat.db", u"KOVA-ContextMenu.ini", u"KOVAac.ini",
                               u"KOVAate.ini", u"AlbumArts.Custom.db", u"KOVA3.bak"})
    EXPECT_TRUE(zut::FileExists(target + name)) << platform::Utf16ToUtf8(name);
  for (const char16_t* name :
       {u"KOVA3.ini", u"KOVA3-cat.db", u"kova3_menu.ini", u"AlbumArtsForURLs.db"})
    EXPECT_FALSE(zut::FileExists(target + name)) << platform::Utf16ToUtf8(name);
  EXPECT_TRUE(zut::FileExists(source + u"KOVA3.ini")); // the source is kept for the backup
  EXPECT_TRUE(zut::FileExists(u"C:\\Kova\\KOVA.ini"));
  EXPECT_FALSE(zut::FileExists(u"C:\\Kova\\KOVA3.ini"));
}

TEST_F(UpdateTasksTest, InstalledVersionDecidesWhatIsRenamedAndQueued) {
  struct Case {
    int32_t version;
    bool renames;       // version-3 names
    bool skins;         // the obsolete skins
    bool albumArts;     // "AlbumArts.db"
    bool albumArtCache; // "AlbumArtCache.db" queued, "AlbumArtsForURLs.db" renamed
  } cases[] = {
      {3999, true, true, true, true},    {4000, false, true, true, true},
      {4499, false, true, true, true},   {4500, false, false, true, true},
      {4599, false, false, true, true},  {4600, false, false, false, true},
      {5019, false, false, false, true}, {5020, false, false, false, false},
  };
  for (const Case& c : cases) {
    // A portable copy: its one profile is both source and target.
    const std::u16string dest = u"C:\\Kova" + zut::IntToStr(c.version) + u"\\";
    const std::u16string profileFolder = dest + u"Profile\\";
    Install(dest, c.version, true);
    for (const char16_t* name : {u"Skins\\Classic.vsk4", u"Skins\\Compact.vsk4"})
      WriteFile(dest + name);
    for (const char16_t* name :
         {u"KOVA3.ini", u"KOVA3.bak", u"AlbumArts.db", u"AlbumArtCache.db", u"AlbumArtsForURLs.db"})
      WriteFile(profileFolder + name);
    CreateKova(u"/AUTO=" + dest);
    ASSERT_TRUE(setup->HasFlag(sfPortable)) << c.version;

    TZUTStringList removal;
    removal.Add(profileFolder + u"AlbumArts.db"); // queued by the backup, kept by the task
    TSetupUpdateTaskUpdateConfigs(OnlyProfile()).Execute(&removal);

    std::vector<std::u16string> expected;
    if (c.renames)
      expected.push_back(profileFolder + u"KOVA3.bak");
    if (c.skins) {
      expected.push_back(dest + u"Skins\\Classic.vsk4");
      expected.push_back(dest + u"Skins\\Compact.vsk4");
    }
    if (c.albumArts)
      expected.push_back(profileFolder + u"AlbumArts.db");
    if (c.albumArtCache)
      expected.push_back(profileFolder + u"AlbumArtCache.db");
    EXPECT_EQ(Text(Entries(removal)), Text(expected)) << c.version;
    EXPECT_EQ(zut::FileExists(profileFolder + u"KOVA.ini"), c.renames) << c.version;
    EXPECT_EQ(zut::FileExists(dest + u"KOVA.ini"), c.version >= 4000 || c.renames) << c.version;
    EXPECT_EQ(zut::FileExists(profileFolder + u"AlbumArts.Custom.db"), c.albumArtCache)
        << c.version;
  }
}

TEST_F(UpdateTasksTest, FailedCopyAndTakenNames) {
  Install(u"C:\\Kova\\", 3600);
  const std::u16string source = Roaming() + u"KOVA3\\";
  WriteFile(source + u"KOVA3.ini");
  CreateKova(u"/AUTO=C:\\Kova");
  TZUTStringList removal;
  removal.Add(source + u"KOVA3.ini");

  // A file where the new profile folder should be: nothing can be copied.
  WriteFile(u"C:\\Blocked");
  TSetupProfileInfo blocked{u"user", u"C:\\Blocked\\KOVA\\", source};
  try {
    TSetupUpdateTaskUpdateConfigs(blocked).Execute(&removal);
    FAIL() << "no error";
  } catch (const EInstallerInstallError& e) {
    EXPECT_EQ(e.Message(), u"Cannot copy \"" + source + u"\" to \"C:\\Blocked\\KOVA\\\"");
  }
  EXPECT_EQ(removal.Count(), 1);

  // The new profile already has a configuration of its own: the version-3 one cannot take
  // its name, and the run ends.
  WriteFile(Roaming() + u"KOVA\\KOVA.ini", "newer");
  try {
    TSetupUpdateTaskUpdateConfigs(OnlyProfile()).Execute(&removal);
    FAIL() << "no error";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), platform::ErrorAlreadyExists);
    EXPECT_NE(e.Message().find(Roaming() + u"KOVA\\KOVA3.ini -> " + Roaming() + u"KOVA\\KOVA.ini"),
              std::u16string::npos);
  }
}

TEST_F(UpdateTasksTest, AlbumArtFailuresDoNotEndTheUpdate) {
  Install(u"C:\\Kova\\", 5000, true);
  for (const char16_t* name : {u"AlbumArtCache.db", u"AlbumArtsForURLs.db", u"AlbumArts.Custom.db"})
    WriteFile(u"C:\\Kova\\Profile\\" + std::u16string(name), "x");
  CreateKova(u"/AUTO=C:\\Kova");
  TZUTStringList removal;
  TSetupUpdateTaskUpdateConfigs(OnlyProfile()).Execute(&removal);
  EXPECT_EQ(Text(Entries(removal)), "C:\\Kova\\Profile\\AlbumArtCache.db\n");
  EXPECT_TRUE(zut::FileExists(u"C:\\Kova\\Profile\\AlbumArtsForURLs.db"));
}

void WriteShortcuts(std::u16string_view name) {
  const std::u16string n(name);
  WriteFile(UserDesktop() + n + u".lnk");
  WriteFile(PublicDesktop() + n + u".lnk");
  WriteFile(UserStartMenu() + n + u"\\" + n + u".lnk");
  WriteFile(CommonPrograms() + n + u"\\Help\\" + n + u".lnk");
  WriteFile(CommonStartMenu() + n + u"\\" + n + u".lnk");
}

std::vector<std::u16string> ShortcutsLeft(std::u16string_view name) {
  const std::u16string n(name);
  std::vector<std::u16string> left;
  for (const std::u16string& link : {UserDesktop() + n + u".lnk", PublicDesktop() + n + u".lnk"})
    if (zut::FileExists(link))
      left.push_back(link);
  for (const std::u16string& folder :
       {UserStartMenu() + n, CommonPrograms() + n, CommonStartMenu() + n})
    if (zut::DirectoryExists(folder))
      left.push_back(folder);
  return left;
}

TEST_F(UpdateTasksTest, FreshInstallOverVersion3RemovesItsMenuRegistrationAndShortcuts) {
  // Version 3.40 cannot be updated: this run is a fresh install into its folder.
  Install(u"C:\\Kova\\", 3400);
  ASSERT_TRUE(zut::ForceDirectories(u"C:\\Kova\\System"));
  ASSERT_TRUE(
      zut::FileCopy(BuildFile(KOVA_COM_SERVER), u"C:\\Kova\\System\\kova_menu32.dll", false));
  WriteFile(u"C:\\Kova\\System\\kova_menu64.dll", "a library of another architecture");
  const std::string log = machine->Outside() + "/calls.txt";
  test_support::SetComServerLog(log);
  TSetupAppRepo::Register(u"KOVA3", u"C:\\Kova\\Uninstall.exe", u"", u"", u"");
  ASSERT_TRUE(zut::ForceDirectories(u"C:\\Elsewhere"));
  TSetupAppRepo::Register(u"KOVA", u"C:\\Elsewhere\\Uninstall.exe", u"", u"", u"");
  WriteShortcuts(u"KOVA");
  WriteShortcuts(u"KOVA3");
  WriteShortcuts(u"Other");
  CreateKova(u"/AUTO=C:\\Kova");
  ASSERT_FALSE(setup->HasFlag(sfUpdate));

  TZUTStringList removal;
  TSetupUpdateTaskRemoveShellMenu().Execute(&removal);
  TSetupUpdateTaskRemoveUninstallInfo().Execute(&removal);
  TSetupUpdateTaskRemoveShortcuts().Execute(&removal);
  test_support::SetComServerLog("");

  std::ifstream calls(log);
  std::stringstream called;
  called << calls.rdbuf();
  EXPECT_EQ(called.str(), "DllUnregisterServer\n");
  EXPECT_FALSE(zut::FileExists(u"C:\\Kova\\System\\kova_menu32.dll"));
  EXPECT_FALSE(zut::FileExists(u"C:\\Kova\\System\\kova_menu64.dll"));
  std::u16string folder;
  EXPECT_FALSE(TSetupAppRepo::Find(u"KOVA3", folder));
  ASSERT_TRUE(TSetupAppRepo::Find(u"KOVA", folder));
  EXPECT_EQ(folder, u"C:\\Elsewhere\\");
  EXPECT_EQ(Text(ShortcutsLeft(u"KOVA")), "");
  EXPECT_EQ(Text(ShortcutsLeft(u"KOVA3")), "");
  EXPECT_EQ(ShortcutsLeft(u"Other").size(), 5u);
  EXPECT_EQ(removal.Count(), 0);
}

TEST_F(UpdateTasksTest, LaterVersionsKeepVersion3ShortcutsAndForeignRegistrations) {
  Install(u"C:\\Kova\\", 4500);
  ASSERT_TRUE(zut::ForceDirectories(u"C:\\Kova3"));
  TSetupAppRepo::Register(u"KOVA3", u"C:\\Kova3\\Uninstall.exe", u"", u"", u"");
  TSetupAppRepo::Register(u"KOVA", u"C:\\Kova\\Uninstall.exe", u"", u"", u"");
  WriteShortcuts(u"KOVA");
  WriteShortcuts(u"KOVA3");
  CreateKova(u"/AUTO=C:\\Kova");
  TSetupUpdateTaskRemoveUninstallInfo().Execute(nullptr);
  TSetupUpdateTaskRemoveShortcuts().Execute(nullptr);
  std::u16string folder;
  EXPECT_TRUE(TSetupAppRepo::Find(u"KOVA3", folder));
  EXPECT_FALSE(TSetupAppRepo::Find(u"KOVA", folder));
  EXPECT_EQ(Text(ShortcutsLeft(u"KOVA")), "");
  EXPECT_EQ(ShortcutsLeft(u"KOVA3").size(), 5u);
}

TEST_F(UpdateTasksTest, MissingShortcutFoldersAreNotLookedForInTheTemporaryFolder) {
  CreateKova(u"/AUTO=C:\\Kova");
  WriteShortcuts(u"KOVA");
  // A user without a desktop and a Start menu: the shell gives no folder for either.
  for (const std::u16string& folder : {UserDesktop(), UserStartMenu()})
    ASSERT_TRUE(leftovers.MoveAside(folder.substr(0, folder.size() - 1)))
        << platform::Utf16ToUtf8(folder);
  for (int folder : {platform::CsidlDesktop, platform::CsidlStartMenu})
    ASSERT_EQ(zut::FindSpecialFolder(folder), u"") << folder;
  const std::u16string temp = zut::GetTempFolder();
  WriteFile(leftovers.Path(temp + u"KOVA.lnk"));
  WriteFile(leftovers.Path(temp + u"KOVA") + u"\\work.tmp");
  TSetupUpdateTaskRemoveShortcuts::RemoveShortcuts(u"KOVA");
  EXPECT_TRUE(zut::FileExists(temp + u"KOVA.lnk"));
  EXPECT_TRUE(zut::FileExists(temp + u"KOVA\\work.tmp"));
  EXPECT_EQ(Text(ShortcutsLeft(u"KOVA")), "");
}

TEST_F(UpdateTasksTest, RemoveFromRegistryAsksTheIntegrationProgramWhenThereIsOne) {
  const std::u16string dest = u"C:\\Program Files (x86)\\KOVA\\";
  CreateKova(u"/AUTO=\"" + dest + u"\"");
  ASSERT_EQ(setup->DestPath(), dest);

  // Without the program the registration still goes.
  // Counted from here: under Wine the calls of the run's earlier tests are kept.
  const size_t callsBefore = ElevatorCalls().size();
  leftovers.KeyIfNew(u"Software\\KOVA", platform::HKeyCurrentUser);
  TSetupAppRepo::Register(u"KOVA", dest + u"Uninstall.exe", u"", u"", u"");
  TSetupUpdateTaskRemoveFromRegistry().Execute(nullptr);
  EXPECT_EQ(ElevatorCalls().size(), callsBefore);
  platform::RegKeyHolder key;
  EXPECT_EQ(platform::RegOpenKeyEx(platform::HKeyLocalMachine, TSetupAppRepo::KeyPath(u"KOVA"),
                                   platform::KeyRead, key.Ref()),
            platform::ErrorFileNotFound);

  ASSERT_TRUE(zut::ForceDirectories(dest));
  ASSERT_TRUE(zut::FileCopy(BuildFile(KOVA_ELEVATOR), dest + u"Elevator.exe", false));
  TSetupAppRepo::Register(u"KOVA", dest + u"Uninstall.exe", u"", u"", u"");
  TSetupUpdateTaskRemoveFromRegistry().Execute(nullptr);
  const std::vector<std::u16string> calls = ElevatorCalls();
  ASSERT_EQ(calls.size(), callsBefore + 1);
  EXPECT_EQ(calls.back(), u"/REG=U");
  EXPECT_EQ(platform::RegOpenKeyEx(platform::HKeyLocalMachine, TSetupAppRepo::KeyPath(u"KOVA"),
                                   platform::KeyRead, key.Ref()),
            platform::ErrorFileNotFound);
}

} // namespace
