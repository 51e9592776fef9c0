// The demo setup's interactive install done with the keyboard alone, as a user who never
// touches the mouse: Tab and Shift+Tab to move, Space to tick and press, Enter for the default
// button, Escape to cancel, Alt with the underlined letter of a caption. After every key the
// focus must be on a control the user can see.
#include "platform/text.h"
#include "support/child_process.h"
#include "support/demo_product.h"
#include "support/temp_machine.h"
#include "tools/run_tool.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using test_support::ProductRegistered;

namespace {

const std::string Wizard = "TWizardForm";
const std::string LanguageDialog = "TZUTCustomLanguageDialog";
const std::string FolderBrowser = "TZUTFolderBrowserForm";

// One line of `setup-host ui dump`: name, class, visible, enabled, checked, focused, caption.
struct Line {
  std::string name, kind;
  bool visible = false, enabled = false, checked = false, focused = false;
  std::string text;
};

class Keyboard {
public:
  ToolResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), "ui");
    ToolOptions options;
    options.Timeout = std::chrono::seconds(60);
    return RunTool("setup-host", args, options);
  }
  void WaitWindow(const std::string& window) {
    ToolResult r = Run({"wait", "--window", window, "--timeout", "40"});
    ASSERT_EQ(r.ExitCode, 0) << window << " did not come: " << r.Out << r.Err;
  }
  // Presses a key in the window, as the focused control takes it.
  void Press(const std::string& key, const std::string& window = Wizard) {
    ToolResult r = Run({"key", key, "--window", window});
    ASSERT_EQ(r.ExitCode, 0) << key << ": " << r.Out << r.Err;
  }
  std::vector<Line> Dump(const std::string& window = Wizard) {
    ToolResult r = Run({"dump", "--window", window});
    std::vector<Line> lines;
    std::istringstream in(r.Out);
    for (std::string text; std::getline(in, text);) {
      std::vector<std::string> fields;
      size_t start = 0;
      for (int i = 0; i < 6; ++i) {
        const size_t tab = text.find('\t', start);
        if (tab == std::string::npos)
          break;
        fields.push_back(text.substr(start, tab - start));
        start = tab + 1;
      }
      if (fields.size() == 6)
        lines.push_back({fields[0], fields[1], fields[2] == "visible", fields[3] == "enabled",
                         fields[4] == "checked", fields[5] == "focused", text.substr(start)});
    }
    return lines;
  }
  // The focused control's name; empty when none has the focus or it cannot be seen.
  std::string Focused(const std::string& window = Wizard) {
    for (const Line& line : Dump(window))
      if (line.focused)
        return line.visible ? line.name : "(hidden) " + line.name;
    return {};
  }
  Line Find(const std::string& name, const std::string& window = Wizard) {
    for (const Line& line : Dump(window))
      if (line.name == name && line.visible)
        return line;
    return {};
  }
  std::string Page() {
    for (const Line& line : Dump())
      if (line.visible && line.kind.starts_with("TSetup"))
        return line.name;
    return {};
  }
  // Tab (or Shift+Tab) until the control has the focus; every stop on the way is visible.
  bool TabTo(const std::string& name, const std::string& key = "Tab",
             const std::string& window = Wizard) {
    std::string trail;
    for (int i = 0; i < 30; ++i) {
      const std::string focused = Focused(window);
      if (focused == name)
        return true;
      EXPECT_FALSE(focused.empty() || focused.starts_with("(hidden)"))
          << "the focus cannot be seen after " << trail << ": " << focused;
      trail += " " + focused;
      Press(key, window);
    }
    ADD_FAILURE() << name << " is not reached by " << key << ":" << trail;
    return false;
  }
  bool WaitForNext(const std::string& caption) {
    for (int i = 0; i < 360; ++i) {
      if (Find("bNext").text == '"' + caption + '"')
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
  }
};

class KeyboardRun : public ::testing::Test {
protected:
  KeyboardRun() { ::setenv("SETUP_HOST_ANSWERS", "OK", 1); }
  ~KeyboardRun() override { ::unsetenv("SETUP_HOST_ANSWERS"); }

  TempMachine machine;
  Keyboard keys;
  const fs::path drive = machine.DriveC();
};

} // namespace

// Every page, the folder browser and the language dialog taken with keys, a choice changed on
// each option page: the install that results shows the choices were made.
TEST_F(KeyboardRun, AnInstallWithTheKeyboardAlone) {
  ChildProcess setup("KOVA-Setup.exe", {});
  keys.WaitWindow(LanguageDialog);
  EXPECT_EQ(keys.Focused(LanguageDialog), "cbLanguages") << "the list of languages first";
  keys.Press("Enter", LanguageDialog);
  keys.WaitWindow(Wizard);

  ASSERT_EQ(keys.Page(), "PageWelcome");
  EXPECT_EQ(keys.Focused(), "bNext");
  keys.Press("Enter");

  ASSERT_EQ(keys.Page(), "PageLicense");
  EXPECT_FALSE(keys.Find("bNext").enabled);
  ASSERT_TRUE(keys.TabTo("L1"));
  keys.Press("Space");
  EXPECT_TRUE(keys.Find("L1").checked);
  keys.Press("Enter");

  ASSERT_EQ(keys.Page(), "PageSetup");
  // Back and forth by the footer: Shift+Tab reaches Back, Space presses it.
  ASSERT_TRUE(keys.TabTo("bBack", "Shift+Tab"));
  keys.Press("Space");
  ASSERT_EQ(keys.Page(), "PageLicense");
  EXPECT_TRUE(keys.Find("L1").checked) << "the accepted licence stays accepted";
  keys.Press("Enter");
  ASSERT_EQ(keys.Page(), "PageSetup");
  const std::string folder = keys.Find("PathEdit").text;
  // The edit's browse button: Escape leaves the browser without a change, Enter takes its
  // folder (the product's own, so the path stays as it was).
  ASSERT_TRUE(keys.TabTo("TZUTEditButton#1"));
  keys.Press("Space");
  keys.WaitWindow(FolderBrowser);
  EXPECT_FALSE(keys.Focused(FolderBrowser).empty()) << "the browser has a focused control";
  keys.Press("Escape", FolderBrowser);
  keys.WaitWindow(Wizard);
  EXPECT_EQ(keys.Focused(), "TZUTEditButton#1") << "the focus back where it was";
  keys.Press("Enter");
  keys.WaitWindow(FolderBrowser);
  keys.Press("Enter", FolderBrowser);
  EXPECT_EQ(keys.Find("PathEdit").text, folder);
  // Alt with the underlined letters: portable, then normal again.
  keys.Press("Alt+P");
  EXPECT_TRUE(keys.Find("CB3").checked) << "portable by Alt+P";
  EXPECT_EQ(keys.Focused(), "CB3");
  keys.Press("Down");
  EXPECT_TRUE(keys.Find("CB2").checked) << "the arrow moves within the group";
  keys.Press("Alt+D");
  EXPECT_EQ(keys.Focused(), "PathEdit") << "the label's letter focuses its edit";
  keys.Press("Enter");

  if (keys.Page() == "PageAddons") {
    ASSERT_TRUE(keys.TabTo("CB1"));
    keys.Press("Space");
    keys.Press("Enter");
  }

  ASSERT_EQ(keys.Page(), "PageIntegration");
  ASSERT_TRUE(keys.TabTo("CB1"));
  ASSERT_TRUE(keys.Find("CB1").checked);
  keys.Press("Space");
  EXPECT_FALSE(keys.Find("CB1").checked) << "no desktop shortcut";
  keys.Press("Enter");

  ASSERT_EQ(keys.Page(), "PageReadyToInstall");
  EXPECT_EQ(keys.Find("bNext").text, "\"Install\"");
  keys.Press("Enter");
  ASSERT_TRUE(keys.WaitForNext("Finish")) << keys.Run({"dump", "--window", Wizard}).Out;
  EXPECT_FALSE(keys.Find("TZUTMemo#1").visible) << "the run reported errors";
  // The programs to start: both left out by their boxes.
  for (const std::string box : {"CB1", "CB2"}) {
    ASSERT_TRUE(keys.TabTo(box));
    keys.Press("Space");
    EXPECT_FALSE(keys.Find(box).checked) << box;
  }
  keys.Press("Enter");
  EXPECT_EQ(setup.Wait(), 0);

  EXPECT_TRUE(fs::exists(drive / "Program Files (x86)/KOVA/KOVA.exe"));
  EXPECT_TRUE(ProductRegistered());
  EXPECT_FALSE(fs::exists(drive / "Users/Public/Desktop/KOVA.lnk"));
  EXPECT_TRUE(fs::exists(drive / "ProgramData/Microsoft/Windows/Start Menu/Programs/KOVA"));
}

// Escape asks whether to quit; the answer OK ends the run before anything was installed.
TEST_F(KeyboardRun, EscapeOnTheWelcomePageQuitsAfterTheQuestion) {
  ChildProcess setup("KOVA-Setup.exe", {});
  keys.WaitWindow(LanguageDialog);
  keys.Press("Enter", LanguageDialog);
  keys.WaitWindow(Wizard);
  keys.Press("Escape");
  EXPECT_EQ(setup.Wait(), 2) << "a cancelled run";
  EXPECT_FALSE(fs::exists(drive / "Program Files (x86)/KOVA"));
}
