#include "ZUT/Base/message_window.h"
#include "support/machine_logs.h"
#include "wizard/setup_page_install.h"
#include "wizard/wizard_form.h"
#include "wizard/wizard_theme.h"
#include "wizard_fixture.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace wizard_test;
using test_support::DrawCall;
using zut::ui::Rect;

namespace {

using WizardFormTest = WizardFixture;

std::vector<Rect> FillsOf(const std::vector<DrawCall>& calls, platform::ui::Color color) {
  std::vector<Rect> rects;
  for (const DrawCall& c : calls)
    if (c.kind == DrawCall::Kind::FillRect && c.color == color)
      rects.push_back(c.rect);
  return rects;
}

} // namespace

TEST_F(WizardFormTest, NavigationSkipsUnavailablePagesBothWaysAndHidesBack) {
  auto form = Wizard({u"Welcome", u"Setup", u"Addons", u"Integration", u"Ready"});
  probes[2]->available = false;
  probes[3]->available = false;
  ASSERT_EQ(form->ActivePage, probes[0]);
  EXPECT_FALSE(form->bBack->Visible());
  EXPECT_TRUE(form->bBack->Enabled()) << "Back is hidden, never merely disabled";

  form->bNextClick();
  ASSERT_EQ(form->ActivePage, probes[1]);
  EXPECT_TRUE(form->bBack->Visible());
  form->bNextClick();
  EXPECT_EQ(form->ActivePage, probes[4]) << "unavailable pages are skipped going forward";
  EXPECT_EQ(probes[4]->prepared, 1);
  EXPECT_TRUE(probes[4]->Visible());
  EXPECT_FALSE(probes[1]->Visible());
  form->bBackClick();
  EXPECT_EQ(form->ActivePage, probes[1]) << "and going back";

  // A page that refuses to be left keeps the wizard on it.
  probes[1]->canGoNext = false;
  form->UpdateButtons();
  EXPECT_FALSE(form->bNext->Enabled());
  form->bNextClick();
  EXPECT_EQ(form->ActivePage, probes[1]);
}

TEST_F(WizardFormTest, NextCaptionNamesWhatFollows) {
  {
    auto form = Wizard({u"Welcome", u"Ready"}, std::make_unique<TSetupPageInstall>());
    EXPECT_EQ(form->bNext->Caption(), u"Next");
    form->bNextClick();
    EXPECT_EQ(form->bNext->Caption(), u"Install");
  }
  {
    // The uninstall page is also an install page: the uninstall caption must win.
    auto form = Wizard({u"Params"}, std::make_unique<TSetupPageUninstall>());
    EXPECT_EQ(form->bNext->Caption(), u"Uninstall");
  }
  {
    // The last page has no successor, yet Next (Finish) is enabled there.
    auto form = Wizard({u"Welcome", u"Finish"});
    form->bNextClick();
    EXPECT_EQ(form->bNext->Caption(), u"Finish");
    EXPECT_TRUE(form->bNext->Enabled());
    ::setenv("SETUP_HOST_ANSWERS", "OK", 1);
    form->bNextClick();
    EXPECT_TRUE(form->IsClosed());
  }
}

TEST_F(WizardFormTest, CloseQuestionKeepsThePageOnCancelAndClosesOnOk) {
  auto form = Wizard({u"Welcome", u"Ready"});
  form->Show();
  ::setenv("SETUP_HOST_ANSWERS", "Cancel", 1);
  window_->Close();
  EXPECT_FALSE(form->IsClosed());
  EXPECT_EQ(form->ActivePage, probes[0]);
  auto boxes = test_support::MachineLog(platform::host::MachineLogKind::MessageBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].fields[0], u"Demo Setup");
  EXPECT_EQ(boxes[0].fields[1], u"Abort the setup?");

  ::setenv("SETUP_HOST_ANSWERS", "OK", 1);
  window_->Close();
  EXPECT_TRUE(form->IsClosed());
  // The abort is an error of the run, so nothing is launched afterwards.
  EXPECT_EQ(setup->Errors().Text(), u"Cancelled\r\n");
}

TEST_F(WizardFormTest, FinishedRunAdvancesDisablesTheCloseBoxAndClosesWithoutQuestion) {
  auto form = Wizard({u"Install", u"Finish"});
  form->Show();
  setup->DispatchNotification(snFinished, 0);
  EXPECT_EQ(form->ActivePage, probes[1]);
  EXPECT_FALSE(window_->CloseEnabled());
  EXPECT_EQ(form->bNext->Caption(), u"Finish");
  form->bNextClick();
  EXPECT_TRUE(form->IsClosed());
  EXPECT_TRUE(test_support::MachineLog(platform::host::MachineLogKind::MessageBox).empty());
}

TEST_F(WizardFormTest, AutomaticRunClosesByItselfOnlyWithoutErrors) {
  for (bool failed : {false, true}) {
    SCOPED_TRACE(failed);
    setup.reset();
    CreateSetup(u"/AUTO");
    auto form = Wizard({u"Install", u"Finish"});
    form->Show();
    if (failed)
      AddError(u"Disk full");
    setup->DispatchNotification(snFinished, 0);
    EXPECT_EQ(form->IsClosed(), !failed);
    if (failed) {
      EXPECT_EQ(form->ActivePage, probes[1]) << "a failed run stops on the finish page";
    }
  }
}

TEST_F(WizardFormTest, ProgressBandGeometryAt96And144Ppi) {
  struct Case {
    int ppi, header, band, bar, footer;
  };
  for (const Case& c : {Case{96, 53, 10, 6, 44}, Case{144, 80, 15, 9, 66}}) {
    SCOPED_TRACE(c.ppi);
    setup.reset();
    auto form = Wizard({u"One", u"Two", u"Three", u"Four", u"Five"}, nullptr, c.ppi);
    const int width = form->ClientSize().width, height = form->ClientSize().height;
    EXPECT_EQ(form->ViewInfo->HeaderBounds(), (Rect{0, 0, width, c.header}));
    EXPECT_EQ(form->ProgressViewInfo->Bounds, (Rect{0, c.header, width, c.header + c.band}));
    EXPECT_EQ(form->ProgressViewInfo->BarBounds.Height(), c.bar);
    EXPECT_EQ(form->ViewInfo->FooterBounds(), (Rect{0, height - c.footer, width, height}));
    const int segment = width / 4;
    EXPECT_EQ(form->ProgressViewInfo->SegmentWidth, segment);

    // On the third page, half through: two solid segments plus half of the third, and the
    // third dotted with 3-px ticks every 6 px whatever the PPI.
    form->bNextClick();
    form->bNextClick();
    probes[2]->progress = 50;
    const Rect bar = form->ProgressViewInfo->BarBounds;
    auto accent = FillsOf(Paint(*form), WizardPalette().Accent);
    std::vector<Rect> ticks;
    for (const Rect& r : accent)
      if (r.top == bar.top && r.bottom == bar.bottom && r.Width() == 3)
        ticks.push_back(r);
    ASSERT_EQ(int(ticks.size()), segment / 6);
    EXPECT_EQ(ticks[0].left, 2 * segment);
    EXPECT_EQ(ticks[1].left, 2 * segment + 6);
    EXPECT_NE(std::find(accent.begin(), accent.end(),
                        Rect{0, bar.top, 2 * segment + segment / 2, bar.bottom}),
              accent.end());
  }
}

// A PPI change while the wizard is open (a move to another monitor) lays it out exactly as a
// wizard opened at that PPI: header, band, bar, footer, the page and the buttons, and back.
TEST_F(WizardFormTest, APpiChangeWhileOpenLaysOutAsIfOpenedAtTheNewPpi) {
  struct Layout {
    Rect header, band, bar, footer, page, next;
    int segment;
    bool operator==(const Layout&) const = default;
  };
  auto layout = [](TWizardForm& form) {
    return Layout{form.ViewInfo->HeaderBounds(),      form.ProgressViewInfo->Bounds,
                  form.ProgressViewInfo->BarBounds,   form.ViewInfo->FooterBounds(),
                  form.ActivePage->ScreenBounds(),    form.bNext->ScreenBounds(),
                  form.ProgressViewInfo->SegmentWidth};
  };
  const std::vector<std::u16string> titles = {u"One", u"Two", u"Three", u"Four", u"Five"};
  std::map<int, Layout> opened;
  for (int ppi : {96, 144}) {
    setup.reset();
    auto form = Wizard(titles, nullptr, ppi);
    form->bNextClick();
    opened[ppi] = layout(*form);
  }
  ASSERT_NE(opened[96].header, opened[144].header);

  setup.reset();
  auto form = Wizard(titles, nullptr, 96);
  form->bNextClick();
  for (int ppi : {144, 96}) {
    SCOPED_TRACE(ppi);
    window_->ChangePpi(ppi, {640, 480});
    EXPECT_EQ(form->FormPpi(), ppi);
    const Layout now = layout(*form);
    EXPECT_EQ(now.header, opened[ppi].header);
    EXPECT_EQ(now.band, opened[ppi].band);
    EXPECT_EQ(now.bar, opened[ppi].bar);
    EXPECT_EQ(now.footer, opened[ppi].footer);
    EXPECT_EQ(now.page, opened[ppi].page);
    EXPECT_EQ(now.next, opened[ppi].next);
    EXPECT_EQ(now.segment, opened[ppi].segment);
  }
}

TEST_F(WizardFormTest, TwoPageRunsShowOnlyTheTrack) {
  auto form = Wizard({u"Install", u"Finish"});
  EXPECT_EQ(form->ProgressViewInfo->SegmentWidth, 0);
  const Rect bar = form->ProgressViewInfo->BarBounds;
  for (const Rect& r : FillsOf(Paint(*form), WizardPalette().Accent))
    EXPECT_FALSE(r.top == bar.top && r.bottom == bar.bottom && r.Width() > 0)
        << "accent over the band at " << r.left;
}

TEST_F(WizardFormTest, HeaderShowsTitleRightAlignedAndFollowsTheTheme) {
  auto form = Wizard({u"Welcome", u"Ready"});
  auto calls = Paint(*form);
  const Rect area = form->ViewInfo->HeaderTextBounds();
  auto title = std::find_if(calls.begin(), calls.end(),
                            [](const DrawCall& c) { return c.text == u"Welcome"; });
  ASSERT_NE(title, calls.end());
  EXPECT_EQ(title->rect.right, area.right);
  EXPECT_EQ(title->rect.top, area.top);
  EXPECT_EQ(title->font.height, platform::ui::FontHeightFromPoints(11, 96));
  EXPECT_EQ(title->color, MakeWizardPalette(false).HeaderText);

  form->OnThemeChanged(true);
  calls = Paint(*form);
  title = std::find_if(calls.begin(), calls.end(),
                       [](const DrawCall& c) { return c.text == u"Welcome"; });
  ASSERT_NE(title, calls.end());
  EXPECT_EQ(title->color, MakeWizardPalette(true).HeaderText);
  EXPECT_FALSE(FillsOf(calls, MakeWizardPalette(true).ProgressTrack).empty());
  form->OnThemeChanged(false);
}

TEST_F(WizardFormTest, MissingHeaderPictureRaises) {
  Create(u"");
  EXPECT_ANY_THROW(Wizard({u"Welcome"}));
}

namespace {

// A worker on a thread of its own: it reports a status line, then runs until it is told to
// stop, as a long action does, and reports the end of the run.
class StatusWorker : public TSetupWorker {
public:
  explicit StatusWorker(TSetup& setup) : setup_(setup) {}
  ~StatusWorker() override {
    Terminate();
    WaitFor();
  }
  void Resume() override {
    thread_ = std::make_unique<platform::Thread>([this] { Run(); });
  }
  void Terminate() override { stop_.store(true); }
  void WaitFor() override {
    if (!thread_)
      return;
    platform::Waitable* objects[] = {thread_.get()};
    uint32_t result;
    do
      result = platform::MsgWaitForObjects(objects, platform::Infinite);
    while (result != platform::WaitObject0 && result != platform::WaitFailed);
    thread_->Join();
  }

private:
  void Run() {
    setup_.NotifyText(snStatusText, u"Copying");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!stop_.load() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    setup_.Notify(snFinished, stop_.load() ? 1 : 0);
  }

  TSetup& setup_;
  std::atomic<bool> stop_{false};
  std::unique_ptr<platform::Thread> thread_;
};

// Posts a click on the wizard's close box when the worker's status line arrives, so that the
// install page's message pump is the one that handles it.
struct CloseOnStatus : IInstallerNotify {
  explicit CloseOnStatus(NullWindow*& window)
      : closer(zut::AllocateHWnd(u"TCloser", [&window](platform::WindowHandle handle,
                                                       uint32_t message, platform::WParam wParam,
                                                       platform::LParam lParam) {
          if (message != platform::WmUser)
            return platform::DefWindowProc(handle, message, wParam, lParam);
          window->Close();
          return platform::LResult(0);
        })) {}
  ~CloseOnStatus() override { zut::DeallocateHWnd(closer); }
  void Notify(int32_t code, intptr_t) override {
    if (code == snStatusText)
      platform::PostMessage(closer, platform::WmUser, 0, 0);
  }
  platform::WindowHandle closer;
};

} // namespace

TEST_F(WizardFormTest, ClosingFromTheInstallPagesMessagePumpStopsTheRunThenCloses) {
  const TSetupThreadClass registered = SetupThreadClass;
  SetupThreadClass = [](TSetup& s) { return std::unique_ptr<TSetupWorker>(new StatusWorker(s)); };
  {
    auto page = std::make_unique<TSetupPageInstall>();
    TSetupPageInstall& install = *page;
    auto form = Wizard({u"Ready"}, std::move(page));
    auto closeOnStatus = std::make_shared<CloseOnStatus>(window_);
    // Registered last, so it hears the status line before the page pumps.
    setup->AddListener(closeOnStatus);
    form->Show();
    ::setenv("SETUP_HOST_ANSWERS", "OK", 1);
    form->bNextClick();
    ASSERT_EQ(form->ActivePage, &install);
    // The wizard's message loop: the worker's status line, the close question answered OK
    // inside the page's pump, the worker told to stop, its end closing the wizard.
    ASSERT_TRUE(setup_test::PumpUntil([&] { return form->IsClosed(); }));
    EXPECT_EQ(install.Status->Caption(), u"Copying");
    EXPECT_EQ(setup->Errors().Text(), u"Cancelled\r\n");
    EXPECT_TRUE(setup->Cancelled());
    setup->RemoveListener(closeOnStatus);
  }
  setup.reset();
  SetupThreadClass = registered;
}

TEST_F(WizardFormTest, ALanguageChangeRecaptionsTheOpenWizardAndItsPages) {
  auto form = Wizard({u"Welcome", u"Ready"}); // one page shown, one not yet
  // Captions that no longer match the strings, as after a change of language.
  form->bNext->SetCaption(u"stale");
  for (TSetupPageProbe* probe : probes)
    probe->Title = u"stale";

  TMemoryStream language;
  const std::string text = "[File]\r\nName=Other\r\n";
  language.Write(text.data(), text.size());
  language.SetPosition(0);
  zut::LangFile().LoadFromStream(language);

  EXPECT_EQ(form->bNext->Caption(), u"Next");
  EXPECT_EQ(probes[0]->Title, u"Welcome");
  EXPECT_EQ(probes[1]->Title, u"Ready");
  form.reset();
  language.SetPosition(0);
  zut::LangFile().LoadFromStream(language); // no form left to tell
}
