#include "ZUT/Base/file_system.h"
#include "core/setup_app_repo.h"
#include "core/setup_fixture.h"
#include "platform/messaging.h"
#include "platform/process.h"
#include "product/product_info_kova.h"

namespace {

using namespace setup_test;

const char* KovaScript() {
  return "<s><product><Settings><x name=\"ProductName\" value=\"KOVA\"/></Settings></product></s>";
}

class ProductInfoKOVATest : public SetupFixture {
protected:
  void SetUp() override {
    SetupFixture::SetUp();
    ProductInfoClass = &ProductInfoKOVAClass;
  }
  TProductInfoKOVA& Kova(std::u16string_view commandLine) {
    Create(commandLine, {{u"Install.xml", KovaScript()}, {u"English.lng", EnglishLng()}});
    return static_cast<TProductInfoKOVA&>(setup->ProductInfo());
  }
  void WriteConfig(const std::string& folder, const std::string& name, const std::string& text) {
    zut::ForceDirectories(platform::Utf8ToUtf16(folder));
    TZUTIniFile file;
    file.LoadFromText(platform::Utf8ToUtf16(text));
    file.SaveToFile(platform::Utf8ToUtf16(folder + "\\" + name), TZUTTextEncoding::Utf16LE());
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
    const std::string folder = "C:\\Kova" + std::to_string(n++);
    if (!c.config.empty())
      WriteConfig(folder, "KOVA.ini", c.config);
    TProductInfoKOVA& kova = Kova(u"/AUTO=" + platform::Utf8ToUtf16(folder));
    EXPECT_EQ(kova.CanUpdate(), c.canUpdate) << c.config;
    EXPECT_EQ(kova.IsInstalledPortable(), c.portable) << c.config;
    EXPECT_EQ(kova.GetInstalledVersionText(), c.version) << c.config;
    EXPECT_EQ(setup->HasFlag(sfUpdate), c.canUpdate) << c.config;
    EXPECT_EQ(setup->HasFlag(sfPortable), c.canUpdate && c.portable) << c.config;
  }
}

TEST_F(ProductInfoKOVATest, ReadsKovaIniBeforeKova3IniAndCopiesIntegration) {
  WriteConfig("C:\\Both", "KOVA3.ini", "[System]\r\nVersion=3600\r\n");
  WriteConfig("C:\\Both", "KOVA.ini",
              "[System]\r\nVersion=4000\r\n[Integration]\r\nAssociateWithFiles=0\r\n");
  WriteConfig("C:\\Old", "KOVA3.ini", "[System]\r\nVersion=3600\r\n");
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
}

} // namespace
