// The language of an interactive run, end to end through `setup-host ui`: the language dialog
// before the wizard (only OK leaves it), the whole wizard in the chosen language, and the
// add-ons offer of a Russian run reaching the demo's add-ons installer.
#include "ZUT/Base/access_key.h"
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/streams.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "support/elevator_calls.h"
#include "support/temp_machine.h"
#include "tools/run_tool.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

namespace {

constexpr const char* Dialog = "TZUTCustomLanguageDialog";
constexpr const char* Wizard = "TWizardForm";

// One control of `setup-host ui dump`.
struct Control {
  std::string name, kind;
  bool visible = false, checked = false;
  std::u16string text;
};

// Drives the setup's windows in the test's machine as a user would.
class Ui {
public:
  explicit Ui(const std::string& root) { options_.Env = {"SETUP_HOST_ROOT=" + root}; }

  ToolResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), "ui");
    options_.Timeout = std::chrono::seconds(90);
    return RunTool("setup-host", args, options_);
  }
  void Expect(std::vector<std::string> args) {
    ToolResult r = Run(args);
    EXPECT_EQ(r.ExitCode, 0) << args[0] << " " << (args.size() > 1 ? args[1] : "") << ": " << r.Err;
  }
  void Click(const char* window, const std::string& name) {
    Expect({"click", name, "--window", window});
  }
  void WaitFor(const char* window) { Expect({"wait", "--window", window, "--timeout", "60"}); }
  void WaitForControl(const char* window, const std::string& name) {
    Expect({"wait", "--window", window, "--control", name, "--timeout", "60"});
  }
  bool IsOpen(const char* window) {
    return Run({"list"}).Out.find(std::string("\t") + window + "\t") != std::string::npos;
  }

  // The window's controls in the dump's order: a page's controls follow it.
  std::vector<Control> Dump(const char* window) {
    std::vector<Control> controls;
    const std::string out = Run({"dump", "--window", window}).Out;
    size_t at = 0;
    while (at < out.size()) {
      size_t end = out.find('\n', at);
      if (end == std::string::npos)
        end = out.size();
      std::vector<std::string> fields;
      size_t from = at;
      for (int i = 0; i < 6; ++i) {
        const size_t tab = out.find('\t', from);
        fields.push_back(out.substr(from, tab - from));
        from = tab + 1;
      }
      Control c{fields[0], fields[1], fields[2] == "visible", fields[4] == "checked", {}};
      c.text = Utf8ToUtf16(Unquote(out.substr(from, end - from)));
      controls.push_back(std::move(c));
      at = end + 1;
    }
    return controls;
  }

private:
  static std::string Unquote(const std::string& quoted) {
    std::string text;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
      if (quoted[i] != '\\') {
        text += quoted[i];
        continue;
      }
      const char c = quoted[++i];
      text += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return text;
  }

  ToolOptions options_;
};

// A language file of the demo as the setup reads it.
std::unique_ptr<TZUTIniFile> DemoLanguage(const std::string& name) {
  std::ifstream in(std::string(KOVA_DEMO_DIR) + "/setup/" + name, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_FALSE(bytes.empty()) << name;
  TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  auto file = std::make_unique<TZUTIniFile>();
  file->LoadFromStream(stream);
  return file;
}

// A language string as the demo setup shows it: line breaks, and the product's name and version
// put in; false for a text with any other variable or a format.
bool AsShown(std::u16string& text, const std::u16string& version) {
  const std::pair<std::u16string_view, std::u16string> replacements[] = {
      {u"\\n", u"\r\n"}, {u"$NAME", u"KOVA"}, {u"$VERSION", version}};
  for (const auto& [from, to] : replacements)
    for (size_t at = 0; (at = text.find(from, at)) != std::u16string::npos; at += to.size())
      text.replace(at, from.size(), to);
  text = zut::ParseAccessKey(text).text; // a caption's "&" underlines its key, it is not shown
  return text.find(u'$') == std::u16string::npos && text.find(u'%') == std::u16string::npos;
}

// Whether any value of the language file, as shown, is text.
bool HasText(const TZUTIniFile& file, const std::u16string& text, const std::u16string& version) {
  for (int s = 0; s < file.SectionCount(); ++s)
    for (int k = 0; k < file.Sections(s).Count(); ++k) {
      std::u16string value = file.Sections(s).ValueFromIndex(k);
      if (AsShown(value, version) && value == text)
        return true;
    }
  return false;
}

class LanguageTest : public ::testing::Test {
protected:
  LanguageTest() : machine(true, Config()), ui(machine.Root()) {}

  static platform::host::HostConfig Config() {
    platform::host::HostConfig config;
    config.elevated = true; // no relaunch: the windows belong to the one setup process
    return config;
  }

  // Starts the setup and waits for the language dialog.
  std::unique_ptr<ChildProcess> Start() {
    auto setup = std::make_unique<ChildProcess>("KOVA-Setup.exe", std::vector<std::string>{});
    ui.WaitFor(Dialog);
    return setup;
  }

  // Chooses the language in the dialog and waits for the wizard.
  void Choose(const std::string& language) {
    ui.Expect({"choose", "cbLanguages", language, "--window", Dialog});
    ui.Click(Dialog, "bOk");
    ui.WaitFor(Wizard);
  }

  // The visible page's name and its controls.
  std::string ActivePage(std::vector<Control>& pageControls) {
    std::string page;
    pageControls.clear();
    bool inActive = false;
    for (Control& c : ui.Dump(Wizard)) {
      if (c.kind.starts_with("TSetupPage")) {
        inActive = c.visible;
        if (inActive)
          page = c.name;
        continue;
      }
      if (inActive)
        pageControls.push_back(std::move(c));
    }
    return page;
  }

  // Goes on from the welcome page (accepting the licence) until the ready page.
  void WalkToReady(const std::function<void(const std::string&, std::vector<Control>&)>& onPage) {
    for (int step = 0; step < 8; ++step) {
      std::vector<Control> controls;
      const std::string page = ActivePage(controls);
      ASSERT_FALSE(page.empty());
      onPage(page, controls);
      if (page == "PageReadyToInstall")
        return;
      if (page == "PageLicense")
        ui.Click(Wizard, "L1");
      ui.Click(Wizard, "bNext");
    }
    FAIL() << "no ready page";
  }

  TempMachine machine;
  Ui ui;
};

} // namespace

TEST_F(LanguageTest, OnlyOkLeavesTheDialogAndGermanReachesEveryPageAndTheSummary) {
  auto setup = Start();
  // The dialog is left only with OK: Escape and the close box do nothing.
  ui.Expect({"key", "Escape", "--window", Dialog});
  EXPECT_NE(ui.Run({"close", "--window", Dialog}).ExitCode, 0);
  EXPECT_TRUE(ui.IsOpen(Dialog));
  EXPECT_FALSE(ui.IsOpen(Wizard));
  // The machine's UI language is English: that is the preselection.
  const std::vector<Control> listed = ui.Dump(Dialog);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed[0].text, u"English");
  Choose("Deutsch");

  const std::unique_ptr<TZUTIniFile> germanFile = DemoLanguage("German.lng");
  const std::unique_ptr<TZUTIniFile> englishFile = DemoLanguage("English.lng");
  const TZUTIniFile& german = *germanFile;
  const TZUTIniFile& english = *englishFile;
  std::vector<std::string> pages;
  std::u16string summary, version;
  WalkToReady([&](const std::string& page, std::vector<Control>& controls) {
    SCOPED_TRACE(page);
    pages.push_back(page);
    const std::u16string section = Utf8ToUtf16(page);
    int compared = 0;
    const std::vector<Control> all = ui.Dump(Wizard);
    for (const Control& c : all)
      if (c.name == "lbVerInfo")
        version = c.text;
    for (const Control& c : controls) {
      std::u16string expected = german.ReadString(section, Utf8ToUtf16(c.name), u"");
      if (c.name.empty() || expected.empty() || !AsShown(expected, version))
        continue;
      EXPECT_EQ(Utf16ToUtf8(c.text), Utf16ToUtf8(expected)) << c.name;
      ++compared;
    }
    // The ready page's one control is the summary, checked below.
    if (page != "PageReadyToInstall") {
      EXPECT_GT(compared, 0) << "no German text checked";
    }
    for (const Control& c : all)
      if (c.name == "bBack" || c.name == "bNext") {
        std::u16string common = german.ReadString(
            u"Common",
            page == "PageReadyToInstall" && c.name == "bNext" ? u"bInstall" : Utf8ToUtf16(c.name),
            u"");
        AsShown(common, version);
        EXPECT_EQ(Utf16ToUtf8(c.text), Utf16ToUtf8(common)) << c.name;
      }
    if (page == "PageReadyToInstall")
      for (const Control& c : controls)
        if (c.kind == "TZUTRichViewer")
          summary = c.text;
  });
  EXPECT_EQ(pages.front(), "PageWelcome");
  EXPECT_EQ(std::count(pages.begin(), pages.end(), "PageAddons"), 0);

  // Every line of the summary but the folder is a German text that English words otherwise.
  ASSERT_FALSE(summary.empty());
  int lines = 0;
  for (size_t at = 0; at < summary.size();) {
    size_t end = summary.find(u"\r\n", at);
    if (end == std::u16string::npos)
      end = summary.size();
    const std::u16string line = summary.substr(at, end - at);
    at = end + 2;
    if (line.empty() || line.find(u":\\") != std::u16string::npos)
      continue;
    ++lines;
    const bool inGerman = HasText(german, line, version),
               inEnglish = HasText(english, line, version);
    EXPECT_TRUE(inGerman && !inEnglish) << Utf16ToUtf8(line);
  }
  EXPECT_GT(lines, 2);
  // Leaving the run open: the process ends with the test.
}

namespace {

// The add-on boxes as the user leaves them, and the switches the installer then receives.
struct AddonsCase {
  bool viewer, extensions, shortcuts;
  const char* switches;
};

class AddonsRun : public LanguageTest, public ::testing::WithParamInterface<AddonsCase> {};

} // namespace

TEST_P(AddonsRun, TheInstallerReceivesTheBoxesAsLeft) {
  const AddonsCase& c = GetParam();
  auto setup = Start();
  Choose("Русский");
  bool offered = false;
  WalkToReady([&](const std::string& page, std::vector<Control>& controls) {
    if (page != "PageAddons")
      return;
    offered = true;
    const std::pair<const char*, bool> boxes[] = {
        {"CB1", c.viewer}, {"CB2", c.extensions}, {"CB3", c.shortcuts}};
    for (auto [name, wanted] : boxes)
      for (const Control& control : controls)
        if (control.name == name && control.checked != wanted)
          ui.Click(Wizard, name);
  });
  ASSERT_TRUE(offered);
  EXPECT_TRUE(test_support::AddonsSetupCalls().empty()) << "started before the install";
  ui.Click(Wizard, "bNext");
  ui.WaitForControl(Wizard, "PageFinish");
  EXPECT_EQ(test_support::AddonsSetupCalls(),
            (std::vector<std::u16string>{Utf8ToUtf16(c.switches)}));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, AddonsRun,
    ::testing::Values(AddonsCase{false, true, true, "/SILENT /PARTNER=KOVA /SHORTCUTS /LANG=RU"},
                      AddonsCase{true, false, false,
                                 "/SILENT /PARTNER=KOVA /NOEXTENSIONS /VIEWER /LANG=RU"}),
    [](const ::testing::TestParamInfo<AddonsCase>& info) {
      return std::string(info.param.viewer ? "Viewer" : "NoViewer") +
             (info.param.extensions ? "Extensions" : "NoExtensions") +
             (info.param.shortcuts ? "Shortcuts" : "NoShortcuts");
    });
