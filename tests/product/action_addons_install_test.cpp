// The add-ons installer: when the action applies, the parameters for the user's choices with
// the demo's own addons.ini and installer, and the faults of a damaged offer.
#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_system.h"
#include "core/setup_errors.h"
#include "core/summary_builder.h"
#include "platform/system.h"
#include "platform/text.h"
#include "product/action_addons_install.h"
#include "product/action_test_fixture.h"
#include "support/build_file.h"
#include "support/elevator_calls.h"
#include "support/leftovers.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#ifndef _WIN32
#include "platform/host/path_mapping.h"
#endif

using namespace product_test;
#ifndef _WIN32
using platform::host::MachineLogKind;
#endif

namespace {

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string DemoSetupFile(const std::string& name) {
  const std::filesystem::path path =
      test_support::BuildFile((std::string(KOVA_DEMO_DIR) + "/setup/" + name).c_str());
  EXPECT_TRUE(std::filesystem::exists(path)) << path.string();
  return ReadFileBytes(path);
}

// A file of the machine by its Windows path.
std::string ReadMachineFile(const std::u16string& path) {
#ifdef _WIN32
  return ReadFileBytes(std::filesystem::path(path));
#else
  std::string hostPath;
  EXPECT_TRUE(platform::host::MapToHostPath(path, hostPath)) << platform::Utf16ToUtf8(path);
  return ReadFileBytes(hostPath);
#endif
}

// The installer runs on its own, and on Windows holds its file while it does: deleted as soon
// as it is free (at most ten seconds).
void DeleteWhenFree(const std::u16string& file) {
  for (int attempt = 0; attempt < 100 && zut::FileExists(file); ++attempt) {
    if (zut::FileDelete(file))
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(zut::FileExists(file)) << platform::Utf16ToUtf8(file);
}

#ifdef _WIN32
// The switch texts the demo's installer recorded, once there are more than `before` (or
// after thirty seconds): the setup does not wait for it.
std::vector<std::u16string> AddonsSetupCallsAfter(size_t before) {
  for (int attempt = 0; attempt < 300; ++attempt) {
    std::vector<std::u16string> calls = test_support::AddonsSetupCalls();
    if (calls.size() > before)
      return calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return test_support::AddonsSetupCalls();
}
#endif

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
  void SetUp() override {
    ProductActionTest::SetUp();
    // Under Wine the temporary folder and the installer's record of its calls outlive the
    // test.
    for (const char16_t* name : {u"AddonsSetup.exe", u"Setup.exe"})
      leftovers_->Path(TempFile(name));
    leftovers_->KeyIfNew(u"Software\\KOVA", platform::HKeyCurrentUser);
  }
  void TearDown() override {
    ProductActionTest::TearDown();
    for (const char16_t* name : {u"AddonsSetup.exe", u"Setup.exe"})
      DeleteWhenFree(TempFile(name));
    leftovers_.reset();
  }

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

private:
  std::unique_ptr<test_support::Leftovers> leftovers_ = std::make_unique<test_support::Leftovers>();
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
  // Unattended runs take the UI language's file without asking: Russian, so that only the run
  // being unattended keeps the action out. Windows' UI language is the machine's own.
#ifdef _WIN32
  const bool russianUi = platform::GetUserDefaultUILanguage() == 1049;
#else
  platform::host::HostConfig config = platform::host::LoadHostConfig();
  config.uiLanguage = 1049;
  ASSERT_TRUE(platform::host::SaveHostConfig(machine->Root(), config));
  const bool russianUi = true;
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.commandLine + u" " + c.language));
    if (!c.commandLine.empty() && !russianUi)
      continue;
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
    DeleteWhenFree(TempFile(u"AddonsSetup.exe"));
#ifdef _WIN32
    const size_t before = test_support::AddonsSetupCalls().size();
    TSetupActionAddonsInstall().Run();
    // The program saved in the temporary folder ran with the parameters.
    const std::vector<std::u16string> calls = AddonsSetupCallsAfter(before);
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back(), c.parameters);
#else
    const size_t before = MachineLog(MachineLogKind::Shell).size();
    TSetupActionAddonsInstall().Run();
    const auto opens = MachineLog(MachineLogKind::Shell);
    ASSERT_EQ(opens.size(), before + 1);
    EXPECT_EQ(opens.back().fields[0], u"open");
    EXPECT_EQ(opens.back().fields[1], TempFile(u"AddonsSetup.exe"));
    EXPECT_EQ(opens.back().fields[2], c.parameters);
#endif
    EXPECT_EQ(ReadMachineFile(TempFile(u"AddonsSetup.exe")), installer);
  }
}

TEST_F(AddonsTest, NoAddonChosenReadsAndWritesNothing) {
  // Not even the missing description is noticed.
  CreateWithAddons({}, false, false, false);
  TSetupActionAddonsInstall action;
  action.Run();
#ifndef _WIN32
  // Nothing opened: the emulation's shell log.
  EXPECT_TRUE(MachineLog(MachineLogKind::Shell).empty());
#endif
  EXPECT_FALSE(zut::FileExists(TempFile(u"AddonsSetup.exe")));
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
#ifndef _WIN32
  EXPECT_TRUE(MachineLog(MachineLogKind::Shell).empty());
#endif
}

TEST_F(AddonsTest, AnInstallerInASubfolderIsSavedDirectlyInTheTemporaryFolder) {
  // The last of two lines with one name counts.
  const std::string ini = "P4=Other.exe\r\nP4=Offer\\Setup.exe\r\nCL=%s\r\nP2=/V\r\n";
  const std::string installer = DemoSetupFile("AddonsSetup.exe");
  CreateWithAddons({{u"addons.ini", ini}, {u"Offer\\Setup.exe", installer}}, true, true, false);
#ifdef _WIN32
  const size_t before = test_support::AddonsSetupCalls().size();
  TSetupActionAddonsInstall().Run();
  const std::vector<std::u16string> calls = AddonsSetupCallsAfter(before);
  ASSERT_EQ(calls.size(), before + 1);
  EXPECT_EQ(calls.back(), u"/V"); // the program sees its switches without the trailing blank
#else
  TSetupActionAddonsInstall().Run();
  const auto opens = MachineLog(MachineLogKind::Shell);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].fields[1], TempFile(u"Setup.exe"));
  EXPECT_EQ(opens[0].fields[2], u"/V ");
#endif
  EXPECT_EQ(ReadMachineFile(TempFile(u"Setup.exe")), installer);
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
