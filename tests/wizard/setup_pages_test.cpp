#include "ZUT/Base/message_window.h"
#include "core/setup_errors.h"
#include "toolkit/controls/form.h"
#include "wizard/setup_page_install.h"
#include "wizard/setup_pages.h"
#include "wizard_fixture.h"

#include <gtest/gtest.h>

using namespace wizard_test;

namespace {

const setup_test::File WizardPictures[] = {{u"wizard_light.png", Png(0xFF204060)},
                                           {u"wizard_dark.png", Png(0xFF604020)}};

class SetupPagesTest : public WizardFixture {
protected:
  // A wizard over the given standard pages.
  template <class... Pages>
  std::unique_ptr<TWizardForm> WizardOf(std::vector<setup_test::File> extra = {}) {
    extra.insert(extra.end(), std::begin(WizardPictures), std::end(WizardPictures));
    if (!setup)
      CreateSetup(u"", std::move(extra));
    auto form = std::make_unique<TWizardForm>(
        *setup, [](TSetupPageList& pages) { (pages.AddPage(std::make_unique<Pages>()), ...); });
    form->SetMeasurer(canvas);
    return form;
  }
};

} // namespace

TEST_F(SetupPagesTest, PagesAreNamedAndCaptionedFromTheirLanguageSection) {
  auto form = WizardOf<TSetupPageLicense, TSetupPageFinish>();
  auto* license = static_cast<TSetupPageLicense*>(form->Pages.Page(0));
  EXPECT_EQ(license->Name(), u"PageLicense");
  EXPECT_EQ(license->Title, u"Licence");
  EXPECT_EQ(license->Accept->Caption(), u"I accept");
  EXPECT_EQ(form->Pages.Page(1)->Name(), u"PageFinish");
}

TEST_F(SetupPagesTest, LicenceGatesNextUntilAccepted) {
  const std::string script = R"(<s><setup><license><File name="License.rtf"/></license></setup>
    <product><Settings><x name="ProductName" value="Demo"/></Settings></product></s>)";
  auto form = WizardOf<TSetupPageLicense, TSetupPageFinish>(
      {{u"Install.xml", script}, {u"License.rtf", R"({\rtf1 Terms})"}});
  auto* license = static_cast<TSetupPageLicense*>(form->Pages.Page(0));
  EXPECT_FALSE(form->bNext->Enabled());
  EXPECT_FALSE(form->bBack->Visible());
  EXPECT_NE(license->Viewer->Text().find(u"Terms"), std::u16string::npos);
  license->Accept->SetChecked(true);
  license->Accept->onClick();
  EXPECT_TRUE(form->bNext->Enabled()) << "ticking the box enables Next at once";
}

TEST_F(SetupPagesTest, MissingLicenceFileRaisesWhenThePageIsShown) {
  const std::string script = R"(<s><setup><license><File name="Gone.rtf"/></license></setup>
    <product><Settings><x name="ProductName" value="Demo"/></Settings></product></s>)";
  EXPECT_ANY_THROW((WizardOf<TSetupPageLicense, TSetupPageFinish>({{u"Install.xml", script}})));
}

TEST_F(SetupPagesTest, FinishPageOffersTheActionsAndStoresTheChoices) {
  auto form = WizardOf<TSetupPageFinish>();
  auto* finish = static_cast<TSetupPageFinish*>(form->Pages.Page(0));
  ASSERT_EQ(finish->ActionBoxes.size(), 2u);
  EXPECT_EQ(finish->ActionBoxes[0]->Name(), u"CB1");
  EXPECT_EQ(finish->ActionBoxes[0]->Caption(), u"Start the player");
  EXPECT_TRUE(finish->ActionBoxes[0]->Visible());
  EXPECT_FALSE(finish->ErrorMemo->Visible());
  EXPECT_EQ(finish->L1->Caption(), u"All done");
  EXPECT_TRUE(setup->Settings().ReadBool(u"Actions", u"$DEST\\Demo.exe", false));

  finish->ActionBoxes[1]->SetChecked(false);
  finish->ActionBoxes[1]->onClick();
  EXPECT_FALSE(setup->Settings().ReadBool(u"Actions", u"$LINK", true));
  EXPECT_TRUE(setup->Settings().ReadBool(u"Actions", u"$DEST\\Demo.exe", false));
}

TEST_F(SetupPagesTest, FinishPageAfterFailureShowsRedTitleErrorsAndNoActions) {
  CreateSetup(u"", {std::begin(WizardPictures), std::end(WizardPictures)});
  AddError(u"Disk full");
  AddError(u"Access denied");
  auto form = WizardOf<TSetupPageFinish>();
  auto* finish = static_cast<TSetupPageFinish*>(form->Pages.Page(0));
  EXPECT_TRUE(finish->ErrorMemo->Visible());
  EXPECT_EQ(finish->ErrorMemo->Text(), u"Disk full\r\nAccess denied");
  EXPECT_EQ(finish->L1->Caption(), u"Failed");
  EXPECT_EQ(finish->L1->EffectiveTextColor(), platform::ui::MakeColor(0xFF, 0, 0));
  EXPECT_EQ(finish->L2->Caption(), u"See below");
  for (auto* box : finish->ActionBoxes)
    EXPECT_FALSE(box->Visible());
  EXPECT_TRUE(setup->FinalActionCommands().empty());
}

TEST_F(SetupPagesTest, InstallPageSkipsRepeatedProgressAndShowsStatus) {
  auto form = WizardOf<TSetupPageWelcome>();
  auto page = std::make_unique<TSetupPageInstall>();
  TSetupPageInstall& install = *page;
  form->Pages.AddPage(std::move(page));
  // On the form (not shown: showing it would start the run).
  form->Adopt(form->Pages.Detach(&install));
  EXPECT_EQ(install.Status->Caption(), u"Preparing");
  EXPECT_FALSE(install.CanGoBack());
  EXPECT_FALSE(install.CanGoNext());

  window_->invalidations = 0;
  install.Notify(snProgress, (40 << 16) | 75);
  EXPECT_EQ(install.OverallBar->Position(), 40);
  EXPECT_EQ(install.CurrentBar->Position(), 75);
  EXPECT_EQ(install.GetProgress(), 40);
  const int afterFirst = window_->invalidations;
  EXPECT_GT(afterFirst, 0);
  install.Notify(snProgress, (40 << 16) | 75);
  EXPECT_EQ(window_->invalidations, afterFirst) << "the same values cause no repaint";

  const std::u16string status = u"Copying files";
  install.Notify(snStatusText, reinterpret_cast<intptr_t>(&status));
  EXPECT_EQ(install.Status->Caption(), status);
  install.Notify(snFinished, 0);
  EXPECT_TRUE(install.CanGoNext());
}

TEST_F(SetupPagesTest, DamagedProductEndsOnTheFailedFinishPageWhenFound) {
  for (bool beforeWizard : {true, false}) {
    SCOPED_TRACE(beforeWizard);
    CreateWithProduct(u"", SetupFiles({std::begin(WizardPictures), std::end(WizardPictures)}),
                      setup_test::DamagedProduct());
    setup->Resources().InitializeLanguages();
    // Found while the language was chosen, or while the user reads the first page.
    if (beforeWizard) {
      ASSERT_TRUE(setup_test::PumpUntil([&] { return setup->State() == ssFinished; }));
    }
    auto form = WizardOf<TSetupPageWelcome, TSetupPageInstall, TSetupPageFinish>();
    form->Show();
    if (!beforeWizard) {
      EXPECT_EQ(form->ActivePage, form->Pages.Page(0));
      ASSERT_TRUE(setup_test::PumpUntil([&] { return setup->State() == ssFinished; }));
    }
    auto* finish = static_cast<TSetupPageFinish*>(form->Pages.Page(2));
    EXPECT_EQ(form->ActivePage, finish);
    EXPECT_TRUE(finish->Visible());
    EXPECT_EQ(finish->L1->Caption(), u"Failed");
    EXPECT_EQ(finish->ErrorMemo->Text(), u"Package was corrupted");
    EXPECT_EQ(setup->Thread(), nullptr) << "nothing ran";
    // Closed without the abort question (whose default answer would keep the wizard open).
    window_->Close();
    EXPECT_TRUE(form->IsClosed());
  }
}

TEST_F(SetupPagesTest, PageThatCannotBeShownIsReportedAndTheUserStaysWhereTheyWere) {
  const std::string script = R"(<s><setup><license><File name="Gone.rtf"/></license></setup>
    <product><Settings><x name="ProductName" value="Demo"/></Settings></product></s>)";
  auto form =
      WizardOf<TSetupPageWelcome, TSetupPageLicense, TSetupPageFinish>({{u"Install.xml", script}});
  form->Show();
  TSetupCustomPage* welcome = form->ActivePage;
  // The click on Next, handled by the message loop with the application's error display.
  std::vector<std::u16string> shown;
  zut::ui::SetApplicationExceptionHandler(
      [&](const std::exception_ptr& error) { shown.push_back(ExceptionMessage(error)); });
  platform::WindowHandle clicker =
      zut::AllocateHWnd(u"TClicker", [&](platform::WindowHandle window, uint32_t message,
                                         platform::WParam wParam, platform::LParam lParam) {
        if (message != platform::WmUser)
          return platform::DefWindowProc(window, message, wParam, lParam);
        form->bNextClick();
        return platform::LResult(0);
      });
  platform::PostMessage(clicker, platform::WmUser, 0, 0);
  platform::Message message;
  while (platform::PeekMessage(message))
    zut::ui::HandleMessage(message);
  zut::ui::SetApplicationExceptionHandler({});
  zut::DeallocateHWnd(clicker);

  EXPECT_EQ(shown,
            std::vector<std::u16string>{u"Cannot locate \"Gone.rtf\" file in setup archive"});
  EXPECT_EQ(form->ActivePage, welcome);
  EXPECT_TRUE(welcome->Visible());
  EXPECT_FALSE(form->Pages.Page(1)->Visible());
  EXPECT_TRUE(form->bNext->Enabled());
}

TEST_F(SetupPagesTest, MissingPicturesStopTheWizardNamingTheFile) {
  for (std::u16string missing : {u"header.png", u"header_dark.png", u"wizard_light.png"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(missing));
    std::vector<setup_test::File> files =
        SetupFiles({std::begin(WizardPictures), std::end(WizardPictures)});
    std::erase_if(files, [&](const setup_test::File& f) { return f.name == missing; });
    Create(u"", files);
    setup->Resources().InitializeLanguages();
    try {
      WizardOf<TSetupPageWelcome, TSetupPageFinish>();
      ADD_FAILURE();
    } catch (const EInstallerInstallError& e) {
      EXPECT_EQ(e.Message(), u"Cannot locate \"" + missing + u"\" file in setup archive");
    }
  }
}

TEST_F(SetupPagesTest, LanguageFilesMissingKeys) {
  // The chosen language lacks most keys: English fills them in.
  TSetupResources::LanguageChooser = [](const std::vector<TSetupLanguageItem>& items, int) {
    for (const auto& item : items)
      if (item.Name == u"Deutsch")
        return item.Index;
    return -1;
  };
  std::vector<setup_test::File> german = {std::begin(WizardPictures), std::end(WizardPictures)};
  german.push_back({u"German.lng", "[File]\r\nName=Deutsch\r\nLangId=1031\r\n"
                                   "[Common]\r\nbNext=Weiter\r\n"});
  CreateSetup(u"", german);
  TSetupResources::LanguageChooser = nullptr;
  {
    auto form = WizardOf<TSetupPageWelcome, TSetupPageLicense, TSetupPageFinish>();
    EXPECT_EQ(form->bNext->Caption(), u"Weiter");
    EXPECT_EQ(form->bBack->Caption(), u"Back");
    EXPECT_EQ(form->Window().Caption(), u"Demo Setup");
  }
  // English itself lacks them: the wizard still shows its pictures, controls and pages.
  setup.reset();
  std::vector<setup_test::File> bare = {std::begin(WizardPictures), std::end(WizardPictures)};
  bare.push_back({u"English.lng", "[File]\r\nName=English\r\nLangId=1033\r\n"});
  CreateSetup(u"", bare);
  auto form = WizardOf<TSetupPageWelcome, TSetupPageLicense, TSetupPageFinish>();
  form->Show();
  EXPECT_FALSE(Paint(*form).empty());
  EXPECT_TRUE(form->ActivePage->Visible());
  form->bNextClick();
  EXPECT_EQ(form->ActivePage, form->Pages.Page(1));
}
