// The product's pages driven through `setup-host ui` as a user drives them, against the demo
// setup in a fresh emulated machine: what the setup page offers over an installed copy, where
// portable and browsed folders lead, what the integration page's boxes leave after the install,
// and what the uninstall options remove.
#include "ZUT/Base/ini_file.h"
#include "platform/errors.h"
#include "platform/host/machine_log.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "support/demo_product.h"
#include "support/machine_logs.h"
#include "support/temp_machine.h"
#include "tools/run_tool.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace platform;

using test_support::Bin;
using test_support::ProductRegistered;
using test_support::Touch;

namespace {

// One line of `setup-host ui dump`.
struct Control {
  std::string name, kind;
  bool visible = false, enabled = false, checked = false;
  std::string text;
};

std::string Unquote(const std::string& quoted) {
  std::string text;
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] == '\\' && i + 2 < quoted.size())
      ++i;
    text += quoted[i];
  }
  return text;
}

// Drives the windows of the machine as a user: through `setup-host ui`.
class Ui {
public:
  ToolResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), "ui");
    ToolOptions options;
    options.Timeout = std::chrono::seconds(60);
    return RunTool("setup-host", args, options);
  }
  void Do(std::vector<std::string> args) {
    ToolResult r = Run(args);
    ASSERT_EQ(r.ExitCode, 0) << args[0] << " " << (args.size() > 1 ? args[1] : "") << ": " << r.Out
                             << r.Err;
  }
  void WaitWindow(const std::string& window) {
    Do({"wait", "--window", window, "--timeout", "40"});
  }
  void Click(const std::string& name, const std::string& window = "TWizardForm") {
    Do({"click", name, "--window", window});
  }
  void Type(const std::string& name, const std::string& text,
            const std::string& window = "TWizardForm") {
    Do({"type", name, text, "--window", window});
  }
  std::vector<Control> Dump(const std::string& window = "TWizardForm") {
    ToolResult r = Run({"dump", "--window", window});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<Control> controls;
    std::istringstream lines(r.Out);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      size_t start = 0;
      for (int i = 0; i < 6; ++i) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string::npos)
          break;
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
      }
      if (fields.size() < 6)
        continue;
      controls.push_back({fields[0], fields[1], fields[2] == "visible", fields[3] == "enabled",
                          fields[4] == "checked", Unquote(line.substr(start))});
    }
    return controls;
  }
  // The visible control of that name (or class#n), or an empty one.
  Control Find(const std::string& name) {
    for (const Control& c : Dump())
      if (c.name == name && c.visible)
        return c;
    return {};
  }
  // The texts of the visible warnings.
  std::vector<std::string> Warnings() {
    std::vector<std::string> texts;
    for (const Control& c : Dump())
      if (c.kind == "TZUTValidationLabel" && c.visible)
        texts.push_back(c.text);
    return texts;
  }
  // Waits until Next reads caption (the run has finished: "Finish").
  bool WaitForNext(const std::string& caption, int seconds = 90) {
    for (int i = 0; i < seconds * 4; ++i) {
      if (Find("bNext").text == caption)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
  }
  // The browse button of the path edit.
  std::string BrowseButton() {
    for (const Control& c : Dump())
      if (c.kind == "TZUTEditButton" && c.visible)
        return c.name;
    return "TZUTEditButton#1";
  }
};

const std::string W1 = "The installed version will be updated. Your settings are kept.";
const std::string W3Start = "Another copy of KOVA is installed";

class ProductPagesRun : public ::testing::Test {
protected:
  TempMachine machine;
  Ui ui;
  const fs::path drive = machine.DriveC();
  const fs::path desktopLink = drive / "Users/Public/Desktop/KOVA.lnk";
  const fs::path startMenu = drive / "ProgramData/Microsoft/Windows/Start Menu/Programs/KOVA";

  void SilentInstall(const std::string& folder = "") {
    ToolOptions options;
    options.Env = {"SETUP_HOST_CMDLINE=KOVA-Setup.exe /AUTO" +
                   (folder.empty() ? std::string() : "=\"" + folder + "\"") + " /SILENT"};
    options.Timeout = std::chrono::seconds(120);
    ToolResult r = RunTool(Bin("KOVA-Setup.exe"), {}, options);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
  }

  // Starts the interactive setup and goes on to the setup page (accepting the licence).
  // Every interactive run first asks for its language: the preselected one is taken.
  void ConfirmLanguage() {
    ui.WaitWindow("TZUTCustomLanguageDialog");
    ui.Click("bOk", "TZUTCustomLanguageDialog");
    ui.WaitWindow("TWizardForm");
  }

  std::unique_ptr<ChildProcess> StartToSetupPage() {
    // The one box these runs may show is the question when the wizard is closed early.
    ::setenv("SETUP_HOST_ANSWERS", "OK", 1);
    auto setup = std::make_unique<ChildProcess>("KOVA-Setup.exe", std::vector<std::string>{});
    ConfirmLanguage();
    ui.Click("bNext");
    ui.Click("L1");
    ui.Click("bNext");
    EXPECT_TRUE(ui.Find("PathEdit").visible) << "the setup page is up";
    return setup;
  }

  // From the ready page: installs, waits for the end and closes the wizard.
  void InstallAndFinish(ChildProcess& setup) {
    ASSERT_EQ(ui.Find("bNext").text, "Install");
    ui.Click("bNext");
    ASSERT_TRUE(ui.WaitForNext("Finish"));
    EXPECT_FALSE(ui.Find("TZUTMemo#1").visible) << "the run reported errors";
    ui.Click("bNext");
    EXPECT_EQ(setup.Wait(), 0);
  }

  // Closes the wizard before the run, answering its question with OK.
  void Abandon(ChildProcess& setup) {
    ui.Do({"close", "--window", "TWizardForm"});
    EXPECT_EQ(setup.Wait(), 2) << "a cancelled run";
  }

  void TearDown() override { ::unsetenv("SETUP_HOST_ANSWERS"); }

  static bool ReadBool(const std::u16string& iniFile, std::u16string_view section,
                       std::u16string_view key, bool byDefault) {
    TZUTIniFile ini;
    ini.LoadFromFile(iniFile);
    return ini.ReadBool(section, key, byDefault);
  }
};

TEST_F(ProductPagesRun, UpdateOverTheInstalledCopyOrAFreshInstallBesideIt) {
  SilentInstall();
  auto setup = StartToSetupPage();
  EXPECT_TRUE(ui.Find("CB1").checked) << "update ticked";
  EXPECT_TRUE(ui.Find("CB4").visible);
  EXPECT_FALSE(ui.Find("CB3").enabled);
  EXPECT_EQ(ui.Warnings(), std::vector<std::string>{W1});
  ui.Click("bNext");
  EXPECT_EQ(ui.Find("bNext").text, "Install") << "the integration page is skipped";
  EXPECT_FALSE(ui.Find("CB5").visible);

  ui.Click("bBack");
  ui.Click("CB1");
  EXPECT_FALSE(ui.Find("CB1").checked);
  EXPECT_FALSE(ui.Find("CB4").visible);
  EXPECT_TRUE(ui.Find("CB3").enabled);
  const std::vector<std::string> warnings = ui.Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind(W3Start, 0), 0u) << warnings[0];
  ui.Click("bNext");
  EXPECT_TRUE(ui.Find("CB5").visible) << "the integration page is back";
  Abandon(*setup);
}

TEST_F(ProductPagesRun, PortableLeavesProgramFilesForTheDesktop) {
  auto setup = StartToSetupPage();
  EXPECT_EQ(ui.Find("PathEdit").text, "C:\\Program Files (x86)\\KOVA\\");
  ui.Click("CB3");
  EXPECT_EQ(ui.Find("PathEdit").text, "C:\\Users\\user\\Desktop\\KOVA\\");
  EXPECT_TRUE(ui.Find("CB3").checked);
  ui.Click("bNext");
  InstallAndFinish(*setup);

  const fs::path installed = drive / "Users/user/Desktop/KOVA";
  ASSERT_TRUE(fs::exists(installed / "KOVA.ini"));
  EXPECT_FALSE(ReadBool(u"C:\\Users\\user\\Desktop\\KOVA\\KOVA.ini", u"System", u"UserMode", true));
  EXPECT_FALSE(fs::exists(drive / "Program Files (x86)/KOVA"));
  EXPECT_FALSE(ProductRegistered());
  EXPECT_FALSE(fs::exists(desktopLink));
}

TEST_F(ProductPagesRun, ABrowsedFolderAndTheIntegrationBoxesDecideTheInstall) {
  fs::create_directories(drive / "Media/kova");
  auto setup = StartToSetupPage();
  const std::string browse = ui.BrowseButton();

  ui.Click(browse);
  ui.WaitWindow("TZUTFolderBrowserForm");
  ui.Type("PathEdit", "C:\\Media", "TZUTFolderBrowserForm");
  ui.Click("bOk", "TZUTFolderBrowserForm");
  EXPECT_EQ(ui.Find("PathEdit").text, "C:\\Media\\KOVA\\") << "the product's folder inside";

  ui.Click(browse);
  ui.WaitWindow("TZUTFolderBrowserForm");
  ui.Type("PathEdit", "C:\\Media\\kova", "TZUTFolderBrowserForm");
  ui.Click("bOk", "TZUTFolderBrowserForm");
  EXPECT_EQ(ui.Find("PathEdit").text, "C:\\Media\\kova\\") << "named like the product: as is";

  // A cancelled browse changes nothing.
  ui.Click(browse);
  ui.WaitWindow("TZUTFolderBrowserForm");
  ui.Type("PathEdit", "C:\\Elsewhere", "TZUTFolderBrowserForm");
  ui.Click("bCancel", "TZUTFolderBrowserForm");
  EXPECT_EQ(ui.Find("PathEdit").text, "C:\\Media\\kova\\");

  ui.Click("bNext");
  ASSERT_TRUE(ui.Find("CB1").checked) << "the desktop shortcut box of the integration page";
  ui.Click("CB1");
  ui.Click("bNext");
  InstallAndFinish(*setup);

  EXPECT_TRUE(fs::exists(drive / "Media/kova/KOVA.exe"));
  EXPECT_FALSE(fs::exists(drive / "Media/KOVA/KOVA/KOVA.exe"));
  EXPECT_FALSE(fs::exists(desktopLink));
  EXPECT_TRUE(fs::exists(startMenu)) << "the Start menu shortcut stays";
  EXPECT_TRUE(ProductRegistered());
}

class UninstallOptionsRun : public ProductPagesRun, public ::testing::WithParamInterface<bool> {};

TEST_P(UninstallOptionsRun, RemoveBackupsAndContentOnlyWhenTicked) {
  const bool remove = GetParam();
  SilentInstall("C:\\KOVA Test\\");
  const fs::path folder = drive / "KOVA Test";
  const fs::path backup = folder / "!Backup/KOVA 2026-12-01.zip";
  const fs::path content = drive / "Users/user/AppData/Roaming/KOVA/Playlists/Mine.m3u";
  Touch(backup);
  Touch(content);

  // The copy it starts keeps the wizard open, and with it whatever output it inherited: the
  // uninstaller runs with its output elsewhere, so that waiting for it does not wait for the copy.
  const std::string command = "SETUP_HOST_CMDLINE='\"C:\\KOVA Test\\Uninstall.exe\"' '" +
                              (folder / "Uninstall.exe").string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<host::MachineLogRecord> shell =
      test_support::MachineLog(host::MachineLogKind::Shell);
  ASSERT_FALSE(shell.empty());
  const std::string started = Utf16ToUtf8(shell.back().fields.back());
  ASSERT_EQ(started.rfind("started ", 0), 0u) << started;
  const pid_t copy = std::stoi(started.substr(8));

  ConfirmLanguage();
  EXPECT_FALSE(ui.Find("CB1").checked);
  EXPECT_FALSE(ui.Find("CB2").checked);
  if (remove) {
    ui.Click("CB1");
    ui.Click("CB2");
  }
  ASSERT_EQ(ui.Find("bNext").text, "Uninstall");
  ui.Click("bNext");
  ASSERT_TRUE(ui.WaitForNext("Finish"));
  ui.Click("bNext");
  for (int i = 0; i < 1200 && ::kill(copy, 0) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_NE(::kill(copy, 0), 0) << "the uninstaller's copy did not end";

  EXPECT_FALSE(fs::exists(folder / "KOVA.exe"));
  EXPECT_EQ(fs::exists(backup), !remove);
  EXPECT_EQ(fs::exists(content), !remove);
}

INSTANTIATE_TEST_SUITE_P(BothOrNeither, UninstallOptionsRun, ::testing::Bool());

} // namespace
