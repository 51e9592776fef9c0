// The add-ons page: offered only where the add-ons action runs, its texts filled from the
// offer, its boxes stored in "Common" for the action, its picture at the top right, and an
// incomplete offer refused.
#include "core/setup_errors.h"
#include "product/product_info_kova.h"
#include "product/setup_page_addons.h"
#include "wizard/wizard_fixture.h"

#include <gtest/gtest.h>

using namespace wizard_test;
using zut::ui::Rect;

namespace {

std::string Russian() {
  return "[File]\r\nName=Russian\r\nLangId=1049\r\n"
         "[PageAddons]\r\nTitle=Add-ons\r\nL0=Recommended\r\nCB1=Viewer\r\nCB2=Extensions\r\n"
         "CB3=Shortcuts\r\nL1=Offered by %s.\r\nL2=See %s and %s.\r\n";
}

std::string Addons() {
  return "[Addons]\r\nP4=AddonsSetup.exe\r\nI0=addons.png\r\nL0=[B]Companion[/B]\r\n"
         "L1=[URL=https://example.org/l]licence[/URL]\r\nL2=privacy\r\n";
}

class AddonsPageTest : public WizardFixture {
protected:
  ~AddonsPageTest() override { TSetupResources::LanguageChooser = nullptr; }

  // A setup whose user picks the language file named language.
  TSetup& CreateIn(std::u16string language, std::u16string_view commandLine = u"",
                   std::vector<setup_test::File> files = {{u"addons.ini", Addons()},
                                                          {u"addons.png", Png(0xFF00A000)}}) {
    TSetupResources::LanguageChooser = [language](const std::vector<TSetupLanguageItem>&, int) {
      return SetupInstance->Resources().LanguageFiles().IndexOf(language);
    };
    // The page's strings in whichever file is chosen; only its name decides the offer.
    files.push_back({language, Russian()});
    if (language != u"Ukrainian.lng")
      files.push_back({u"Ukrainian.lng", "[File]\r\nName=Ukrainian\r\nLangId=1058\r\n"});
    return CreateSetup(commandLine, std::move(files));
  }

  std::unique_ptr<TWizardForm> AddonsWizard(int ppi = 96) {
    ppi_ = ppi;
    auto form = std::make_unique<TWizardForm>(
        *setup, [](TSetupPageList& pages) { pages.AddPage(std::make_unique<TSetupPageAddons>()); });
    form->SetMeasurer(canvas);
    return form;
  }

  static std::vector<std::u16string> ProductPages() {
    std::vector<std::u16string> names;
    // The fixture's setup runs with a test product; the page list is the KOVA product's.
    ProductInfoKOVAClass.Create()->PopulatePages(
        [&](const TSetupPageClass& page) { names.emplace_back(page.Name); });
    return names;
  }
};

TEST_F(AddonsPageTest, IsOfferedOnlyToInteractiveRunsInRussian) {
  struct Case {
    std::u16string language;
    std::u16string_view commandLine;
    bool offered;
  };
  const Case cases[] = {
      {u"Russian.lng", u"", true},
      {u"rUSSIAN.lng", u"", true},
      {u"Ukrainian.lng", u"", false},
      {u"Russian.lng", u"/AUTO", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.language + u" " + std::u16string(c.commandLine)));
    CreateIn(c.language, c.commandLine);
    const std::vector<std::u16string> pages = ProductPages();
    const bool offered = std::find(pages.begin(), pages.end(), u"TSetupPageAddons") != pages.end();
    EXPECT_EQ(offered, c.offered);
    if (offered) { // after the destination, before the integration
      EXPECT_EQ(pages, (std::vector<std::u16string>{u"TSetupPageWelcome", u"TSetupPageLicense",
                                                    u"TSetupPageSetup", u"TSetupPageAddons",
                                                    u"TSetupPageIntegration",
                                                    u"TSetupPageReadyToInstall"}));
    }
  }
}

TEST_F(AddonsPageTest, FillsItsTextsFromTheOfferAndStoresTheBoxes) {
  CreateIn(u"Russian.lng");
  auto form = AddonsWizard();
  auto& page = static_cast<TSetupPageAddons&>(*form->ActivePage);
  EXPECT_EQ(page.Title, u"Add-ons");
  EXPECT_EQ(page.Text1->Caption(), u"Offered by [B]Companion[/B].");
  EXPECT_EQ(page.Text2->Caption(), u"See [URL=https://example.org/l]licence[/URL] and privacy.");
  EXPECT_EQ(page.CB2->Caption(), u"Extensions");

  // First shown: all ticked, and stored at once.
  TZUTIniFile& settings = setup->Settings();
  for (auto* box : {page.CB1, page.CB2, page.CB3})
    EXPECT_TRUE(box->Checked());
  for (const char16_t* key : {u"AddonsViewer", u"AddonsExtensions", u"AddonsShortcuts"})
    EXPECT_TRUE(settings.ReadBool(u"Common", key, false)) << platform::Utf16ToUtf8(key);

  // A click stores all three, each under its own key.
  page.CB2->SetChecked(false); // as the user's click leaves it
  page.CB2->onClick();
  EXPECT_FALSE(settings.ReadBool(u"Common", u"AddonsExtensions", true));
  EXPECT_TRUE(settings.ReadBool(u"Common", u"AddonsViewer", false));
  EXPECT_TRUE(settings.ReadBool(u"Common", u"AddonsShortcuts", false));

  // Shown again, the page starts from what is stored.
  settings.WriteBool(u"Common", u"AddonsShortcuts", false);
  page.Prepare();
  EXPECT_TRUE(page.CB1->Checked());
  EXPECT_FALSE(page.CB2->Checked());
  EXPECT_FALSE(page.CB3->Checked());
}

TEST_F(AddonsPageTest, PaintsThePictureAtTheTopRight) {
  CreateIn(u"Russian.lng");
  for (int ppi : {96, 144}) {
    SCOPED_TRACE(ppi);
    auto form = AddonsWizard(ppi);
    const Rect page = form->ActivePage->BoundsRect();
    std::vector<Rect> images;
    for (const DrawCall& call : Paint(*form))
      if (call.kind == DrawCall::Kind::Image)
        images.push_back(call.rect);
    // The picture is 4 x 4 pixels at 96 PPI.
    const auto scale = [ppi](int v) { return platform::ui::ScaleByPpi(v, ppi); };
    const Rect expected{page.right - scale(10) - scale(4), page.top, page.right - scale(10),
                        page.top + scale(4)};
    EXPECT_NE(std::find(images.begin(), images.end(), expected), images.end());
  }
}

TEST_F(AddonsPageTest, AnIncompleteOfferIsRefused) {
  struct Case {
    const char* what;
    std::vector<setup_test::File> files;
    std::u16string missing;
  };
  const Case cases[] = {
      {"no addons.ini", {{u"addons.png", Png(0xFF00A000)}}, u"addons.ini"},
      {"no picture", {{u"addons.ini", Addons()}}, u"addons.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CreateIn(u"Russian.lng", u"", c.files);
    try {
      TSetupPageAddons page;
      ADD_FAILURE() << "no error";
    } catch (const EInstallerInstallError& e) {
      EXPECT_EQ(e.Message(), u"Cannot locate \"" + c.missing + u"\" file in setup archive");
    }
  }
}

} // namespace
