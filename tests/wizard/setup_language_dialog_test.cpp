// The setup's language dialog over the package's language files: their names in display
// order with their flags, the preselection, and the chosen file's place in the language list.
#include "wizard/setup_language_dialog.h"
#include "wizard_fixture.h"

#include <gtest/gtest.h>

using namespace wizard_test;

namespace {

// A one-pixel icon as language files carry it (hexadecimal ICO bytes).
const char* const FlagIcon =
    "Icon=00000100010001010000010020003000000016000000280000000100000002000000010020000000000008"
    "000000000000000000000000000000000000000000FFFF00000000\r\n";

class SetupLanguageDialogTest : public WizardFixture {};

TEST_F(SetupLanguageDialogTest, ListsThePackagesLanguagesAndReportsTheChosenFile) {
  CreateSetup(
      u"", {{u"Russian.lng", std::string("[File]\r\nName=Russian\r\nLangId=1049\r\n") + FlagIcon},
            {u"German.lng", std::string("[File]\r\nName=Deutsch\r\nLangId=1031\r\n") + FlagIcon}});
  const TSetupResources& resources = setup->Resources();
  const std::vector<TSetupLanguageItem> items = resources.LanguageItems();
  TSetupLanguageDialog dialog(items, TSetupResources::PreselectLanguage(items, 1031));

  const auto& listed = dialog.cbLanguages->Items();
  ASSERT_EQ(listed.size(), 3u);
  const std::u16string names[] = {u"Deutsch", u"English", u"Russian"};
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].text, names[i]);
    // English of the fixture has no flag.
    EXPECT_EQ(listed[i].imageIndex >= 0, names[i] != u"English") << i;
  }
  EXPECT_EQ(resources.LanguageFiles()[dialog.Selection()], u"German.lng");
  dialog.cbLanguages->SetItemIndex(2);
  EXPECT_EQ(resources.LanguageFiles()[dialog.Selection()], u"Russian.lng");
}

} // namespace
