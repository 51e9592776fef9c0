// The integration program's command line for every combination of the choices, Windows
// version and unattended runs, run for real with the demo's Elevator.exe; the summary; the
// shell's association cache.
#include "ZUT/Base/file_system.h"
#include "core/summary_builder.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "product/action_integrate.h"
#include "product/action_test_fixture.h"
#include "support/elevator_calls.h"
#include "support/leftovers.h"

#include <filesystem>
#include <optional>

using test_support::ElevatorCalls;

using namespace product_test;
#ifndef _WIN32
using platform::host::MachineLogKind;
#endif

namespace {

// A setting written as given, or left out (the default applies).
using Choice = std::optional<bool>;

void Choose(TZUTIniFile& settings, const char16_t* key, Choice choice) {
  if (choice)
    settings.WriteBool(u"Integration", key, *choice);
}

class IntegrateTest : public ProductActionTest {
protected:
  static constexpr const char16_t* Dest = u"C:\\Program Files\\KOVA\\";

  void SetUp() override {
    ProductActionTest::SetUp();
    // Under Wine the program folder and the Elevator's record of its calls outlive the test.
    leftovers_->Path(u"C:\\Program Files\\KOVA");
    leftovers_->KeyIfNew(u"Software\\KOVA", platform::HKeyCurrentUser);
  }
  void TearDown() override {
    ProductActionTest::TearDown();
    leftovers_.reset();
  }

  TSetup& CreateInDest(bool unattended) {
    TSetup& s = CreateSetup(unattended ? u"/AUTO" : u"");
    s.SetDestPath(Dest);
    return s;
  }
  void InstallElevator() {
    const std::filesystem::path folder = OnDriveC("Program Files/KOVA");
    std::filesystem::create_directories(folder);
#ifdef _WIN32
    // The build puts the demo's programs beside the test programs.
    const std::filesystem::path elevator(zut::GetExeFolder() + u"Elevator.exe");
#else
    const std::filesystem::path elevator =
        std::string(std::getenv("KOVA_BIN_DIR")) + "/Elevator.exe";
#endif
    std::filesystem::copy_file(elevator, folder / "Elevator.exe",
                               std::filesystem::copy_options::overwrite_existing);
  }

private:
  std::unique_ptr<test_support::Leftovers> leftovers_ = std::make_unique<test_support::Leftovers>();
};

} // namespace

TEST_F(IntegrateTest, StartsElevatorWithTheSwitchesOfTheChoicesAndWaitsForIt) {
  struct Case {
    int windows;
    bool unattended;
    Choice integrate, contextMenu, associate;
    std::u16string switches; // empty: the program is not started
  };
  const std::vector<Case> cases = {
      {10, false, {}, {}, {}, u" /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2 /REG_UI"},
      {7, false, {}, {}, {}, u" /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2"},
      {8, false, true, true, true, u" /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2 /REG_UI"},
      {11, true, {}, {}, {}, u" /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2"},
      {10, false, false, false, true, u" /REG=R2 /REG_UI"},
      {10, true, false, false, true, u" /REG=R2"},
      {7, false, false, false, true, u" /REG=R2"},
      {8, false, false, true, false, u" /REG=M1"},
      {10, false, true, false, false, u" /REG=L1 /REG=D1 /REG=R1"},
      {10, false, false, false, false, u""},
  };
  InstallElevator();
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Windows " << c.windows << (c.unattended ? " /AUTO " : " ")
                                      << platform::Utf16ToUtf8(c.switches));
    if (!PlayWindows(c.windows))
      continue; // Windows is the version it is
    ++run;
    TSetup& s = CreateInDest(c.unattended);
    Choose(s.Settings(), u"IntegrateToWindows", c.integrate);
    Choose(s.Settings(), u"RegisterContextMenu", c.contextMenu);
    Choose(s.Settings(), u"AssociateWithFiles", c.associate);
    const size_t callsBefore = ElevatorCalls().size();
#ifndef _WIN32
    const size_t startedBefore = MachineLog(MachineLogKind::Process).size();
#endif

    TSetupActionIntegrate().Run();

    // Recorded before Run returned: the setup waited for the program's end.
    const auto calls = ElevatorCalls();
    if (c.switches.empty()) {
      EXPECT_EQ(calls.size(), callsBefore);
    } else {
      ASSERT_EQ(calls.size(), callsBefore + 1);
      EXPECT_EQ(calls.back(), c.switches.substr(1));
    }
#ifndef _WIN32
    // The command line as started and the window's state: the emulation's process log.
    const auto started = MachineLog(MachineLogKind::Process);
    if (c.switches.empty()) {
      EXPECT_EQ(started.size(), startedBefore);
      continue;
    }
    ASSERT_EQ(started.size(), startedBefore + 1);
    // The path unquoted, directly followed by the switches; a normal, shown window.
    EXPECT_EQ(started.back().fields[1], std::u16string(Dest) + u"Elevator.exe" + c.switches);
    EXPECT_EQ(started.back().fields[3], u"shown");
#endif
  }
  EXPECT_GT(run, 0) << "no case for the Windows version that runs";
}

TEST_F(IntegrateTest, WithoutTheIntegrationProgramNothingIsStarted) {
  CreateInDest(false);
  TSetupActionIntegrate action;
  action.Run();
#ifndef _WIN32
  EXPECT_TRUE(MachineLog(MachineLogKind::Process).empty());
#endif
  EXPECT_EQ(action.Progress(), 100);
}

TEST_F(IntegrateTest, SummaryListsTheChosenIntegrationUnderItsHeading) {
  struct Case {
    Choice integrate, contextMenu, associate;
    std::u16string summary;
  };
  const std::vector<Case> cases = {
      {{}, {}, {}, u"Integration\r\nIntegrate into Windows\r\nContext menu\r\nAssociate files\r\n"},
      {false, true, false, u"Integration\r\nContext menu\r\n"},
      {true, false, true, u"Integration\r\nIntegrate into Windows\r\nAssociate files\r\n"},
      {false, false, false, u""},
  };
  for (const Case& c : cases) {
    TSetup& s = CreateInDest(false);
    Choose(s.Settings(), u"IntegrateToWindows", c.integrate);
    Choose(s.Settings(), u"RegisterContextMenu", c.contextMenu);
    Choose(s.Settings(), u"AssociateWithFiles", c.associate);
    TSetupSummaryBuilder builder;
    TSetupActionIntegrate().BuildSummary(builder);
    EXPECT_EQ(builder.ToString(), c.summary);
  }
}

#ifndef _WIN32
// Host only: the notice is seen in the emulation's association log; Windows keeps no record.
TEST_F(IntegrateTest, ShellCacheUpdateNotifiesTheShellOnce) {
  CreateInDest(true);
  TSetupActionUpdateShellCache().Run();
  const auto notices = MachineLog(MachineLogKind::Association);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].fields[0], u"SHCNE_ASSOCCHANGED");
}
#endif
