// The demo setup's interactive runs, driven from outside as a user drives them: an install
// through the wizard to its finish page, an install stopped on the progress page, an automatic
// run that fails and stays on its finish page, an uninstall; and the pictures of every page in
// both themes at two resolutions, kept in the build folder as artefacts.
#include "platform/host/host_config.h"
#include "platform/host/machine_log.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui/color.h"
#include "platform/ui/image.h"
#include "support/child_process.h"
#include "support/demo_product.h"
#include "support/elevator_calls.h"
#include "support/machine_logs.h"
#include "support/temp_machine.h"
#include "support/wizard_ui.h"
#include "tools/run_tool.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using platform::host::MachineLogKind;
using platform::host::MachineLogRecord;
using test_support::MachineLog;
using test_support::UiControl;
using test_support::WizardUi;

using test_support::ProductRegistered;

namespace {

// Whether any record of the log names the text in one of its fields.
bool Mentions(const std::vector<MachineLogRecord>& records, std::u16string_view text) {
  return std::any_of(records.begin(), records.end(), [&](const MachineLogRecord& record) {
    return std::any_of(record.fields.begin(), record.fields.end(),
                       [&](const std::u16string& field) { return field.find(text) != field.npos; });
  });
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

platform::ui::Image ReadPng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  platform::ui::Image image;
  EXPECT_TRUE(platform::ui::DecodePng(bytes, image)) << file;
  return image;
}

class WizardRun : public ::testing::Test {
protected:
  // A machine without UAC unless the test needs the relaunch: the setup's process is then
  // the one that shows the wizard.
  explicit WizardRun(bool elevated = true)
      : machine(true, [&] {
          platform::host::HostConfig config;
          config.elevated = elevated;
          return config;
        }()) {
    ::unsetenv("SETUP_HOST_CMDLINE");
    ::unsetenv("SETUP_HOST_ANSWERS");
  }

  fs::path DriveC() const { return machine.DriveC(); }

  TempMachine machine;
  WizardUi ui;
};

class WizardRunUnderUac : public WizardRun {
protected:
  WizardRunUnderUac() : WizardRun(false) {}
};

} // namespace

// The licence accepted, the default choices taken, and on the finish page the readme left
// out: only the player starts, and as the user, not with the setup's elevated rights. The
// player is the demo's integration program under the player's name, which records its start.
TEST_F(WizardRunUnderUac, AnInstallStartsOnlyTheTickedProgramAsTheUser) {
  const fs::path product = fs::path(machine.Outside()) / "product";
  fs::copy(fs::path(KOVA_DEMO_DIR) / "product", product, fs::copy_options::recursive);
  fs::copy_file(product / "Elevator.exe", product / "KOVA.exe",
                fs::copy_options::overwrite_existing);
  const std::string exe = machine.Outside() + "/Run-Setup.exe";
  ToolResult built = RunTool("setup-tool", {"build", "--setup", KOVA_DEMO_DIR "/setup", "--product",
                                            product.string(), "--stub", ToolPath("setup-stub"),
                                            "--level", "0", "-o", exe});
  ASSERT_EQ(built.ExitCode, 0) << built.Err;

  ChildProcess setup(exe, {});
  ToolResult walk = ui.Walk("PageFinish");
  ASSERT_EQ(walk.ExitCode, 0) << walk.Out << walk.Err;
  const std::vector<std::string> pages = Lines(walk.Out);
  const auto license = std::find(pages.begin(), pages.end(), "PageLicense");
  const auto install = std::find(pages.begin(), pages.end(), "PageInstall");
  EXPECT_TRUE(license < install && install != pages.end()) << walk.Out;

  std::optional<UiControl> player = ui.Control("CB1"), readme = ui.Control("CB2");
  ASSERT_TRUE(player && readme);
  EXPECT_EQ(player->caption, "Start KOVA");
  EXPECT_EQ(readme->caption, "Show the readme");
  EXPECT_TRUE(player->visible && player->checked && readme->visible && readme->checked);
  ASSERT_EQ(ui.Ui({"click", "CB2"}).ExitCode, 0);
  EXPECT_FALSE(ui.Control("CB2")->checked);
  EXPECT_EQ(ui.Control("bNext")->caption, "Finish");
  ASSERT_EQ(ui.Ui({"click", "bNext"}).ExitCode, 0);
  EXPECT_EQ(setup.Wait(), 0);

  const fs::path installed = DriveC() / "Program Files (x86)/KOVA";
  EXPECT_TRUE(fs::exists(installed / "Uninstall.exe"));
  EXPECT_TRUE(ProductRegistered());
  EXPECT_TRUE(MachineLog(MachineLogKind::MessageBox).empty());
  const std::vector<MachineLogRecord> processes = MachineLog(MachineLogKind::Process);
  const auto relaunch = std::find_if(processes.begin(), processes.end(), [](const auto& record) {
    return record.fields.at(2) == u"runas";
  });
  ASSERT_NE(relaunch, processes.end());
  const auto started = std::find_if(processes.begin(), processes.end(), [](const auto& record) {
    return record.fields.at(0).starts_with(u"C:\\Program Files (x86)\\KOVA\\") &&
           record.fields.at(0).ends_with(u"\\KOVA.exe");
  });
  ASSERT_NE(started, processes.end()) << "the player was not started";
  EXPECT_EQ(started->pid, relaunch->pid) << "started by the first, non-elevated process";
  EXPECT_FALSE(started->elevated);
  EXPECT_EQ(started->fields.at(2), u"open");
  // The player runs on its own after the setup has ended: its record comes when it does.
  std::vector<std::u16string> calls;
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(std::chrono::milliseconds(50)))
    if (calls = test_support::ElevatorCalls(); !calls.empty() && calls.back() == u"(none)")
      break;
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), u"(none)") << "the player ran";
  EXPECT_FALSE(Mentions(processes, u"Readme"));
  EXPECT_FALSE(Mentions(MachineLog(MachineLogKind::Shell), u"Readme"));
}

// A running player that ignores the request to close holds the run on the progress page;
// the user closes the window there and confirms.
TEST_F(WizardRun, AnInstallClosedOnTheProgressPageStopsAndLeavesNoRecord) {
  ChildProcess player("setup-host", {"window", "--class", "TKOVA2MainW", "--ignore-close", "1000"});
  ASSERT_EQ(player.ReadLine().rfind("window TKOVA2MainW ", 0), 0u);
  ::setenv("SETUP_HOST_ANSWERS", "OK", 1);
  ChildProcess setup("KOVA-Setup.exe", {});
  ToolResult walk = ui.Walk("PageInstall");
  ASSERT_EQ(walk.ExitCode, 0) << walk.Out << walk.Err;
  EXPECT_EQ(ui.ActivePage(), "PageInstall");
  ASSERT_EQ(ui.Ui({"close"}).ExitCode, 0);
  EXPECT_EQ(setup.Wait(), 2) << "a run the user stopped";

  const std::vector<MachineLogRecord> boxes = MachineLog(MachineLogKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u) << "only the close question";
  EXPECT_TRUE(boxes[0].fields.at(1).starts_with(u"Setup is not complete."));
  EXPECT_EQ(boxes[0].fields.at(4), u"OK");
  // Nothing launched: neither the integration nor a program of the finish page.
  EXPECT_TRUE(MachineLog(MachineLogKind::Process).empty());
  EXPECT_TRUE(MachineLog(MachineLogKind::Shell).empty());
  EXPECT_FALSE(ProductRegistered());
  EXPECT_FALSE(fs::exists(DriveC() / "Program Files (x86)/KOVA/Uninstall.dat"));
  EXPECT_FALSE(fs::exists(DriveC() / "Program Files (x86)/KOVA/Uninstall.exe"));
}

// An automatic run shows only its run pages; one that fails stays on the finish page with
// the errors instead of closing, and its exit code tells the failure.
TEST_F(WizardRun, AFailedAutomaticRunStopsOnTheFinishPageWithItsErrors) {
  // A file where the destination's parent folder should be: the folder cannot be made.
  std::ofstream(DriveC() / "Blocked") << "a file";
  ChildProcess setup("KOVA-Setup.exe", {"/AUTO=C:\\Blocked\\KOVA\\"});
  ASSERT_TRUE(ui.WaitForControl("PageFinish"));
  std::optional<UiControl> title = ui.Control("L1"), text = ui.Control("L2"),
                           memo = ui.Control("TZUTMemo#1");
  ASSERT_TRUE(title && text && memo);
  EXPECT_EQ(title->caption, "Setup failed");
  EXPECT_TRUE(text->caption.starts_with("Setup could not finish because of the errors below."));
  EXPECT_TRUE(memo->visible);
  EXPECT_NE(memo->caption.find("Setup cannot create the folder C:\\Blocked\\KOVA\\."),
            std::string::npos)
      << memo->caption;
  for (const char* box : {"CB1", "CB2"})
    EXPECT_FALSE(ui.Control(box)->visible) << box << ": no program is offered after a failure";

  // The title is painted red.
  const fs::path shot = fs::path(machine.Outside()) / "failed.png";
  ASSERT_EQ(ui.Ui({"screenshot", "-o", shot.string()}).ExitCode, 0);
  const platform::ui::Image image = ReadPng(shot);
  int red = 0;
  for (int y = 22; y < 50; ++y)
    for (int x = 210; x < 400; ++x) {
      const platform::ui::Color c = image.ColorAt(x, y);
      red += platform::ui::RedOf(c) > 200 && platform::ui::GreenOf(c) < 60 &&
             platform::ui::BlueOf(c) < 60;
    }
  EXPECT_GT(red, 50);

  ASSERT_EQ(ui.Ui({"click", "bNext"}).ExitCode, 0);
  EXPECT_EQ(setup.Wait(), 1);
  // The finish page showed the errors: no box repeats them.
  EXPECT_TRUE(MachineLog(MachineLogKind::MessageBox).empty());
  EXPECT_FALSE(ProductRegistered());
}

// The installed uninstaller started without switches: its copy in the temporary folder shows
// the uninstall wizard, which removes the product and closes with Finish.
TEST_F(WizardRun, TheUninstallerRemovesTheProductThroughItsWizard) {
  ToolOptions options;
  options.Env = {"SETUP_HOST_CMDLINE=KOVA-Setup.exe /AUTO=C:\\KOVA\\ /SILENT"};
  options.Timeout = std::chrono::seconds(120);
  ASSERT_EQ(RunTool("KOVA-Setup.exe", {}, options).ExitCode, 0);
  ASSERT_TRUE(ProductRegistered());
  const fs::path installed = DriveC() / "KOVA";

  // Not RunTool: the copy it starts would keep the captured outputs open while it runs.
  ChildProcess uninstaller((installed / "Uninstall.exe").string(), {});
  ASSERT_EQ(uninstaller.Wait(), 0) << "returns once its copy has started";
  ToolResult walk = ui.Walk();
  ASSERT_EQ(walk.ExitCode, 0) << walk.Out << walk.Err;
  const std::vector<std::string> pages = Lines(walk.Out);
  ASSERT_GE(pages.size(), 2u) << walk.Out;
  EXPECT_EQ(pages[pages.size() - 2], "PageUninstall");
  EXPECT_EQ(pages.back(), "PageUninstallFinish");
  EXPECT_FALSE(ProductRegistered());
  EXPECT_FALSE(fs::exists(installed / "KOVA.exe"));
  EXPECT_FALSE(fs::exists(installed / "Uninstall.dat"));
  EXPECT_TRUE(MachineLog(MachineLogKind::MessageBox).empty());
}

// Every page of an install in the light and the dark theme at 96 and 144 PPI, saved under
// test-artifacts/wizard/ in the build folder for people to look at. Each run shows the same
// pages, at the machine's scale and in its theme's colours.
TEST(WizardScreens, EveryPageInBothThemesAtTwoResolutions) {
  struct Case {
    bool dark;
    int dpi;
    platform::ui::Color footer, background;
  } cases[] = {
      {false, 96, platform::ui::MakeColor(0xDE, 0x8C, 0x33),
       platform::ui::MakeColor(255, 255, 255)},
      {true, 96, platform::ui::MakeColor(0xAC, 0x67, 0x1C),
       platform::ui::MakeColor(0x26, 0x26, 0x26)},
      {false, 144, platform::ui::MakeColor(0xDE, 0x8C, 0x33),
       platform::ui::MakeColor(255, 255, 255)},
      {true, 144, platform::ui::MakeColor(0xAC, 0x67, 0x1C),
       platform::ui::MakeColor(0x26, 0x26, 0x26)},
  };
  std::vector<std::string> firstPages;
  for (const Case& c : cases) {
    const std::string name = std::string(c.dark ? "dark" : "light") + "-" + std::to_string(c.dpi);
    SCOPED_TRACE(name);
    platform::host::HostConfig config;
    config.elevated = true;
    config.dark = c.dark;
    config.dpi = c.dpi;
    TempMachine machine(true, config);
    ::unsetenv("SETUP_HOST_CMDLINE");
    ::unsetenv("SETUP_HOST_ANSWERS");
    const fs::path folder = fs::path(KOVA_ARTIFACTS_DIR) / "wizard" / name;
    fs::remove_all(folder);
    std::vector<std::string> files;
    {
      WizardUi ui;
      ChildProcess setup("KOVA-Setup.exe", {});
      ToolResult walk = ui.Walk("", folder.string());
      ASSERT_EQ(walk.ExitCode, 0) << walk.Out << walk.Err;
      EXPECT_EQ(setup.Wait(), 0);
    }
    for (const auto& entry : fs::directory_iterator(folder))
      files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 4u);
    EXPECT_EQ(files.front(), "01-language.png");
    EXPECT_EQ(files.at(1), "02-welcome.png");
    EXPECT_TRUE(files.back().ends_with("-finish.png")) << files.back();
    if (firstPages.empty())
      firstPages = files;
    EXPECT_EQ(files, firstPages);

    const int width = 640 * c.dpi / 96, height = 480 * c.dpi / 96;
    for (const std::string& file : files) {
      SCOPED_TRACE(file);
      if (file.ends_with("-language.png"))
        continue; // the dialog before the wizard, with a size of its own
      const platform::ui::Image image = ReadPng(folder / file);
      ASSERT_EQ(image.Width(), width);
      ASSERT_EQ(image.Height(), height);
      // The footer between the version and the buttons, and the right margin of the page.
      EXPECT_EQ(image.ColorAt(width / 2, height - 3), c.footer);
      EXPECT_EQ(image.ColorAt(width - 4, height * 3 / 5), c.background);
    }
  }
}
