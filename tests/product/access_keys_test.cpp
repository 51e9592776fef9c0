// The demo's languages give every button and box of every page an access key, and no page two
// controls the same key: Alt with a letter must reach one control, whichever language is shown.
#include "platform/text.h"
#include "product/kova_fixture.h"
#include "product/product_pages.h"
#include "product/setup_page_addons.h"
#include "wizard/setup_page_install.h"
#include "wizard/setup_pages.h"
#include "wizard/wizard_fixture.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace wizard_test;
using platform::ui::AccessibleNode;
using platform::ui::AccessibleRole;

namespace {

// A demo language as the setup reads it: the notes dropped, UTF-16LE with its byte-order mark.
std::string DemoLanguage(const std::string& name) {
  std::ifstream in(std::filesystem::path(KOVA_SOURCE_DIR) / "demo/lang" / (name + ".ini.txt"),
                   std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::string text;
  for (std::string line; std::getline(in, line);)
    if (line.empty() || line[0] != '#')
      text += line + "\n";
  std::u16string wide = platform::Utf8ToUtf16(text);
  std::string bytes = "\xFF\xFE";
  for (char16_t c : wide) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  return bytes;
}

// The product's script with the finish page's two boxes.
std::string ScriptWithFinalActions() {
  std::string script = kova_test::KovaScript();
  script.insert(script.find("</product>"),
                "<Actions><File name=\"$DEST\\KOVA.exe\">RunPlayer</File>"
                "<File name=\"$DEST\\Readme.txt\">ShowReadme</File></Actions>");
  return script;
}

class AccessKeysTest : public WizardFixture {
protected:
  // The page's controls and the footer's buttons as the page shows them, each with its key.
  static std::vector<AccessibleNode> Controls(TWizardForm& form, TSetupCustomPage& page) {
    std::vector<AccessibleNode> nodes;
    std::function<void(const zut::ui::TZUTControl&)> walk = [&](const zut::ui::TZUTControl& c) {
      for (auto& child : c.Children()) {
        AccessibleNode node;
        child->Describe(node);
        node.name = std::u16string(child->Name());
        nodes.push_back(node);
        walk(*child);
      }
    };
    walk(page);
    for (auto* button : {form.bBack, form.bNext}) {
      AccessibleNode node;
      button->Describe(node);
      node.name = std::u16string(button->Name());
      nodes.push_back(node);
    }
    return nodes;
  }

  // Every page of the form shown in turn (the run pages, which start the work, left out):
  // buttons and boxes need a key, and no two controls share one.
  void CheckPages(TWizardForm& form, const std::string& language) {
    for (int i = 0; i < form.Pages.Count(); ++i) {
      TSetupCustomPage* page = form.Pages.Page(i);
      if (dynamic_cast<TSetupPageInstall*>(page))
        continue;
      form.SetActivePage(page);
      std::string where = language + ", " + platform::Utf16ToUtf8(page->ClassName());
      std::map<char16_t, std::u16string> owners;
      for (const AccessibleNode& node : Controls(form, *page)) {
        std::string control = where + ", " + platform::Utf16ToUtf8(node.name) + " \"" +
                              platform::Utf16ToUtf8(node.text) + "\"";
        bool pressable = node.role == AccessibleRole::Button ||
                         node.role == AccessibleRole::CheckBox ||
                         node.role == AccessibleRole::RadioButton;
        if (pressable && !node.text.empty()) {
          EXPECT_NE(node.accessKey, 0) << control << " has no access key";
        }
        if (node.accessKey == 0)
          continue;
        auto [owner, added] = owners.emplace(node.accessKey, node.name);
        EXPECT_TRUE(added) << control << " has the key of " << platform::Utf16ToUtf8(owner->second);
      }
    }
  }
};

TEST_F(AccessKeysTest, EveryPageOfEveryDemoLanguageHasAKeyForEachControlAndNoKeyTwice) {
  ProductInfoClass = &ProductInfoKOVAClass;
  for (const std::string language : {"English", "German", "Russian"}) {
    SCOPED_TRACE(language);
    setup.reset();
    CreateSetup(u"", {{u"Install.xml", ScriptWithFinalActions()},
                      {u"English.lng", DemoLanguage(language)},
                      {u"wizard_light.png", Png(0xFF204060)},
                      {u"wizard_dark.png", Png(0xFF604020)},
                      {u"addons.ini", "[Addons]\r\nP4=AddonsSetup.exe\r\nI0=addons.png\r\n"
                                      "L0=Companion\r\nL1=licence\r\nL2=privacy\r\n"},
                      {u"addons.png", Png(0xFF00A000)}});
    auto install = std::make_unique<TWizardForm>(*setup, [](TSetupPageList& pages) {
      pages.AddPage(std::make_unique<TSetupPageWelcome>());
      pages.AddPage(std::make_unique<TSetupPageLicense>());
      pages.AddPage(std::make_unique<TSetupPageSetup>());
      pages.AddPage(std::make_unique<TSetupPageAddons>());
      pages.AddPage(std::make_unique<TSetupPageIntegration>());
      pages.AddPage(std::make_unique<TSetupPageReadyToInstall>());
      pages.AddPage(std::make_unique<TSetupPageInstall>());
      pages.AddPage(std::make_unique<TSetupPageFinish>());
    });
    install->SetMeasurer(canvas);
    CheckPages(*install, language);
    install.reset();

    auto uninstall = std::make_unique<TWizardForm>(*setup, [](TSetupPageList& pages) {
      pages.AddPage(std::make_unique<TSetupPageUninstallParams>());
      pages.AddPage(std::make_unique<TSetupPageUninstall>());
      pages.AddPage(std::make_unique<TSetupPageUninstallFinish>());
    });
    uninstall->SetMeasurer(canvas);
    CheckPages(*uninstall, language);
  }
}

} // namespace
