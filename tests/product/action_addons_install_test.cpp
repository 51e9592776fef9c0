// The add-ons installer: when the action applies, the parameters for the user's choices with
// the demo's own addons.ini and installer, and the faults of a damaged offer.
#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_system.h"
#include "core/setup_errors.h"
#include "core/summary_builder.h"
#include "platform/host/path_mapping.h"
#include "platform/text.h"
#include "product/action_addons_install.h"
#include "product/action_test_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace product_test;
using platform::host::MachineLogKind;

namespace {

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string DemoSetupFile(const std::string& name) {
  const std::string path = std::string(KOVA_DEMO_DIR) + "/setup/" + name;
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  return ReadHostFile(path);
}

// The same text as make-demo writes it: UTF-16LE with a byte order mark.
std::string Utf16File(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

class AddonsTest : public ProductActionTest {
protected:
  TSetup& CreateWithAddons(std::vector<setup_test::File> files, bool viewer, bool extensions,
                           bool shortcuts) {
    TSetup& s = CreateSetup(u"", Script(), std::move(files));
    s.Settings().WriteBool(u"Common", u"AddonsViewer", viewer);
    s.Settings().WriteBool(u"Common", u"AddonsExtensions", extensions);
    s.Settings().WriteBool(u"Common", u"AddonsShortcuts", shortcuts);
    return s;
  }
  static std::u16string TempFile(std::u16string_view name) {
    return zut::GetTempFolder() + std::u16string(name);
  }
};

} // namespace

TEST_F(AddonsTest, AppliesOnlyToInteractiveRunsInRussian) {
  struct Case {
    std::u16string commandLine;
    std::u16string language; // the file the user picks
    bool applies;
  };
  const std::vector<Case> cases = {
      {u"", u"Russian.lng", true},
      {u"", u"RUSSIAN.LNG", true},
      {u"", u"German.lng", false},
      {u"/AUTO=C:\\Dest", u"Russian.lng", false},
      {u"/AUTO=C:\\Dest /SILENT", u"Russian.lng", false},
  };
  // Unattended runs take the UI language's file without asking.
  platform::host::HostConfig config = platform::host::LoadHostConfig();
  config.uiLanguage = 1049;
  ASSERT_TRUE(platform::host::SaveHostConfig(machine->Root(), config));
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.commandLine + u" " + c.language));
    const std::u16string language = c.language;
    TSetupResources::LanguageChooser = [&](const std::vector<TSetupLanguageItem>&, int) {
      return SetupInstance->Resources().LanguageFiles().IndexOf(language);
    };
    CreateSetup(c.commandLine, Script(),
                {{c.language, "[File]\r\nName=X\r\nLangId=1049\r\n"},
                 {u"Ukrainian.lng", "[File]\r\nName=Y\r\nLangId=1058\r\n"}});
    TSetupResources::LanguageChooser = nullptr;
    EXPECT_EQ(TSetupActionAddonsInstall::Applies(), c.applies);
  }
}

TEST_F(AddonsTest, SavesTheDemoInstallerAndOpensItWithTheChosenArguments) {
  struct Case {
    bool viewer, extensions, shortcuts;
    std::u16string parameters;
  };
  // "P1" goes in when the extensions are declined.
  const std::vector<Case> cases = {
      {true, false, false, u"/SILENT /PARTNER=KOVA /NOEXTENSIONS /VIEWER /LANG=RU"},
      {false, true, false, u"/SILENT /PARTNER=KOVA /LANG=RU"},
      {false, false, true, u"/SILENT /PARTNER=KOVA /NOEXTENSIONS /SHORTCUTS /LANG=RU"},
      {true, true, true, u"/SILENT /PARTNER=KOVA /VIEWER /SHORTCUTS /LANG=RU"},
  };
  const std::string installer = DemoSetupFile("AddonsSetup.exe");
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.parameters));
    CreateWithAddons(
        {{u"addons.ini", DemoSetupFile("addons.ini")}, {u"AddonsSetup.exe", installer}}, c.viewer,
        c.extensions, c.shortcuts);
    zut::FileDelete(TempFile(u"AddonsSetup.exe"));
    const size_t before = MachineLog(MachineLogKind::Shell).size();
    TSetupActionAddonsInstall().Run();
    const auto opens = MachineLog(MachineLogKind::Shell);
    ASSERT_EQ(opens.size(), before + 1);
    EXPECT_EQ(opens.back().fields[0], u"open");
    EXPECT_EQ(opens.back().fields[1], TempFile(u"AddonsSetup.exe"));
    EXPECT_EQ(opens.back().fields[2], c.parameters);
    std::string saved;
    ASSERT_TRUE(platform::host::MapToHostPath(TempFile(u"AddonsSetup.exe"), saved));
    EXPECT_EQ(ReadHostFile(saved), installer);
  }
}

TEST_F(AddonsTest, NoAddonChosenReadsAndWritesNothing) {
  // Not even the missing description is noticed.
  CreateWithAddons({}, false, false, false);
  TSetupActionAddonsInstall action;
  action.Run();
  EXPECT_TRUE(MachineLog(MachineLogKind::Shell).empty());
  EXPECT_EQ(action.Progress(), 100);
}

TEST_F(AddonsTest, ADamagedOfferEndsTheRunWithItsErrorAndOpensNothing) {
  const std::string ini = "[Addons]\r\nP4=Setup.exe\r\nP1=/A\r\nCL=/S %s\r\n";
  CreateWithAddons({}, true, false, false);
  EXPECT_THROW(
      {
        try {
          TSetupActionAddonsInstall().Run();
        } catch (const EInstallerInstallError& e) {
          EXPECT_EQ(e.Message(), u"Cannot locate \"addons.ini\" file in setup archive");
          throw;
        }
      },
      EInstallerInstallError);

  CreateWithAddons({{u"addons.ini", Utf16File(platform::Utf8ToUtf16(ini))}}, true, false, false);
  try {
    TSetupActionAddonsInstall().Run();
    ADD_FAILURE() << "no error";
  } catch (const EInstallerInstallError& e) {
    EXPECT_EQ(e.Message(), u"Cannot locate \"Setup.exe\" file in setup archive");
  }

  CreateWithAddons({{u"addons.ini", ini + "CL=/S %d\r\n"}, {u"Setup.exe", "MZ"}}, true, false,
                   false);
  EXPECT_THROW(TSetupActionAddonsInstall().Run(), EConvertError);
  EXPECT_FALSE(zut::FileExists(TempFile(u"Setup.exe")));
  EXPECT_TRUE(MachineLog(MachineLogKind::Shell).empty());
}

TEST_F(AddonsTest, AnInstallerInASubfolderIsSavedDirectlyInTheTemporaryFolder) {
  // The last of two lines with one name counts.
  const std::string ini = "P4=Other.exe\r\nP4=Offer\\Setup.exe\r\nCL=%s\r\nP2=/V\r\n";
  CreateWithAddons({{u"addons.ini", ini}, {u"Offer\\Setup.exe", "MZ"}}, true, true, false);
  TSetupActionAddonsInstall().Run();
  const auto opens = MachineLog(MachineLogKind::Shell);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].fields[1], TempFile(u"Setup.exe"));
  EXPECT_EQ(opens[0].fields[2], u"/V ");
  EXPECT_TRUE(zut::FileExists(TempFile(u"Setup.exe")));
}

TEST_F(AddonsTest, SummaryListsTheChosenAddons) {
  CreateWithAddons({}, true, false, true);
  TSetupSummaryBuilder builder;
  TSetupActionAddonsInstall().BuildSummary(builder);
  EXPECT_EQ(builder.ToString(), u"Add-ons\r\nViewer\r\nPartner links\r\n");
  CreateWithAddons({}, false, false, false);
  TSetupSummaryBuilder empty;
  TSetupActionAddonsInstall().BuildSummary(empty);
  EXPECT_EQ(empty.ToString(), u"");
}
