#include "ZUT/Base/file_system.h"
#include "core/setup_app_repo.h"
#ifndef _WIN32
#include "platform/host/host_config.h"
#endif
#include "platform/messaging.h"
#include "platform/process.h"
#include "product/kova_fixture.h"
#include "product/product_info_kova.h"

#include <cstdlib>

namespace {

using namespace kova_test;

class ProductInfoKOVATest : public KovaFixture {
protected:
  TProductInfoKOVA& Kova(std::u16string_view commandLine) {
    CreateKova(commandLine);
    return KovaFixture::Kova();
  }
};

TEST_F(ProductInfoKOVATest, InstalledCopyDecidesUpdateAndPortability) {
  struct Case {
    std::string config;
    bool canUpdate, portable;
    std::u16string_view version;
  } cases[] = {
      {"", false, false, u"0.00"},
      {"[System]\r\nVersion=3499\r\n", false, false, u"3.49"},
      {"[System]\r\nVersion=3500\r\n", true, false, u"3.50"},
      {"[System]\r\nVersion=5399\r\nUserMode=0\r\n", true, true, u"5.39"},
      {"[System]\r\nVersion=5400\r\nUserMode=1\r\n", false, false, u"5.40"},
      {"[System]\r\nVersion=x\r\n", false, false, u"0.00"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::u16string folder = u"C:\\Kova" + zut::IntToStr(n++);
    if (!c.config.empty())
      WriteIni(folder + u"\\KOVA.ini", platform::Utf8ToUtf16(c.config));
    TProductInfoKOVA& kova = Kova(u"/AUTO=" + folder);
    EXPECT_EQ(kova.CanUpdate(), c.canUpdate) << c.config;
    EXPECT_EQ(kova.IsInstalledPortable(), c.portable) << c.config;
    EXPECT_EQ(kova.GetInstalledVersionText(), c.version) << c.config;
    EXPECT_EQ(setup->HasFlag(sfUpdate), c.canUpdate) << c.config;
    EXPECT_EQ(setup->HasFlag(sfPortable), c.canUpdate && c.portable) << c.config;
  }
}

TEST_F(ProductInfoKOVATest, ReadsKovaIniBeforeKova3IniAndCopiesIntegration) {
  WriteIni(u"C:\\Both\\KOVA3.ini", u"[System]\r\nVersion=3600\r\n");
  WriteIni(u"C:\\Both\\KOVA.ini",
           u"[System]\r\nVersion=4000\r\n[Integration]\r\nAssociateWithFiles=0\r\n");
  WriteIni(u"C:\\Old\\KOVA3.ini", u"[System]\r\nVersion=3600\r\n");
  TProductInfoKOVA& kova = Kova(u"/AUTO=C:\\Both");
  EXPECT_EQ(kova.GetInstalledVersion(), 4000);
  EXPECT_EQ(setup->Settings().ReadSectionText(u"Integration"), u"AssociateWithFiles=0\r\n");

  setup->Settings().WriteString(u"Integration", u"Stale", u"1");
  setup->SetDestPath(u"C:\\Old");
  EXPECT_EQ(kova.GetInstalledVersion(), 3600);
  EXPECT_EQ(setup->Settings().ReadSectionText(u"Integration"), u"");
  setup->SetDestPath(u"C:\\Nothing");
  EXPECT_EQ(kova.GetInstalledVersion(), 0);
}

TEST_F(ProductInfoKOVATest, DefaultFolderLookUps) {
  TProductInfoKOVA& kova = Kova(u"");
  EXPECT_EQ(kova.GetDefaultPath(), setup->Resources().ProgramFilesFolder() + u"KOVA\\");
  EXPECT_EQ(setup->DestPath(), setup->Resources().ProgramFilesFolder() + u"KOVA\\");

  // A running player (a window of its class in this very process) shows its folder.
  const platform::WindowHandle player = platform::CreateWindow(
      u"DURAVAvazOzod", platform::WindowKind::TopLevel, platform::DefWindowProc);
  ASSERT_NE(player, 0u);
  EXPECT_EQ(kova.GetDefaultPath(), zut::ExtractFolder(platform::GetModuleFileName()));

  zut::ForceDirectories(u"C:\\Old Kova\\");
  zut::ForceDirectories(u"C:\\New Kova\\");
  TSetupAppRepo::Register(u"KOVA3", u"C:\\Old Kova\\Uninstall.exe", u"", u"", u"");
  EXPECT_EQ(kova.GetDefaultPath(), u"C:\\Old Kova\\");
  TSetupAppRepo::Register(u"KOVA", u"C:\\New Kova\\Uninstall.exe", u"", u"", u"");
  EXPECT_EQ(kova.GetDefaultPath(), u"C:\\New Kova\\");
  EXPECT_EQ(Kova(u"/AUTO").GetDefaultPath(), u"C:\\New Kova\\");
  EXPECT_EQ(setup->DestPath(), u"C:\\New Kova\\");
  platform::DestroyWindow(player);
  // A machine that outlives the test (Windows) keeps no registration of a test's install.
  TSetupAppRepo::Unregister(u"KOVA3");
  TSetupAppRepo::Unregister(u"KOVA");
}

// The emulated machine plays each Windows version in turn.
#ifndef _WIN32

TEST_F(ProductInfoKOVATest, InstallPagesInWizardOrder) {
  CreateKova(u"");
  std::vector<std::u16string_view> pages;
  setup->ProductInfo().PopulatePages(
      [&](const TSetupPageClass& pageClass) { pages.push_back(pageClass.Name); });
  EXPECT_EQ(pages, (std::vector<std::u16string_view>{u"TSetupPageWelcome", u"TSetupPageLicense",
                                                     u"TSetupPageSetup", u"TSetupPageIntegration",
                                                     u"TSetupPageReadyToInstall"}));
}

TEST_F(ProductInfoKOVATest, InstallActionsFollowTheKindOfRunAndTheSystem) {
  struct Case {
    const char* what;
    int windows;
    std::u16string commandLine;
    int32_t installed;
    std::u16string language;
    std::vector<std::u16string_view> actions;
  };
  const std::vector<Case> cases = {
      {"fresh",
       10,
       u"/AUTO=C:\\Kova",
       0,
       u"English.lng",
       {u"TSetupActionCloseApplications", u"TSetupActionPrepare", u"TSetupActionExtract",
        u"TSetupActionConfig", u"TSetupActionIntegrate", u"TSetupActionShortcuts",
        u"TSetupActionUpdateShellCache"}},
      {"update",
       11,
       u"/AUTO=C:\\Kova",
       4500,
       u"English.lng",
       {u"TSetupActionCloseApplications", u"TSetupActionPrepare", u"TSetupActionExtract",
        u"TSetupActionConfig", u"TSetupActionUpdateShellCache"}},
      // Version 3's shortcuts and menus are removed by the update: made anew as for a fresh
      // install.
      {"update of 3.60",
       11,
       u"/AUTO=C:\\Kova",
       3600,
       u"English.lng",
       {u"TSetupActionCloseApplications", u"TSetupActionPrepare", u"TSetupActionExtract",
        u"TSetupActionConfig", u"TSetupActionIntegrate", u"TSetupActionShortcuts",
        u"TSetupActionUpdateShellCache"}},
      {"portable update of 3.60",
       11,
       u"/AUTO=C:\\Kova /PORTABLE",
       -3600,
       u"English.lng",
       {u"TSetupActionCloseApplications", u"TSetupActionPrepare", u"TSetupActionExtract",
        u"TSetupActionConfig", u"TSetupActionUpdateShellCache"}},
      {"portable on 7",
       7,
       u"/AUTO=C:\\Kova /PORTABLE",
       0,
       u"English.lng",
       {u"TSetupActionCloseApplications", u"TSetupActionPrepare", u"TSetupActionExtract",
        u"TSetupActionConfig", u"TSetupActionShortcuts"}},
      {"interactive in Russian on 8",
       8,
       u"",
       0,
       u"Russian.lng",
       {u"TSetupActionCloseApplications", u"TSetupActionPrepare", u"TSetupActionAddonsInstall",
        u"TSetupActionExtract", u"TSetupActionConfig", u"TSetupActionIntegrate",
        u"TSetupActionShortcuts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    machine.reset();
    machine = std::make_unique<TempMachine>();
    platform::host::HostConfig config = platform::host::LoadHostConfig();
    config.windows = c.windows;
    config.build = platform::host::DefaultBuild(c.windows);
    ASSERT_TRUE(platform::host::SaveHostConfig(machine->Root(), config));
    // A negative version stands for a portable copy of that version.
    if (c.installed)
      Install(u"C:\\Kova\\", std::abs(c.installed), c.installed < 0);
    const std::u16string language = c.language;
    TSetupResources::LanguageChooser = [&](const std::vector<TSetupLanguageItem>&, int) {
      return SetupInstance->Resources().LanguageFiles().IndexOf(language);
    };
    Create(c.commandLine, {{u"Install.xml", KovaScript()},
                           {u"English.lng", KovaLanguage()},
                           {u"Russian.lng", "[File]\r\nName=Russian\r\nLangId=1049\r\n"}});
    setup->Resources().InitializeLanguages();
    TSetupResources::LanguageChooser = nullptr;
    std::vector<std::u16string_view> actions;
    setup->ProductInfo().PopulateActions(
        [&](const TSetupActionClass& actionClass) { actions.push_back(actionClass.Name); });
    EXPECT_EQ(actions, c.actions);
  }
}

#endif

} // namespace
