#include "wizard/wizard_form.h"

#include "platform/message_box.h"
#include "platform/ui/window.h"
#include "toolkit/controls/folder_browser.h"
#include "wizard/setup_image.h"
#include "wizard/setup_page_install.h"
#include "wizard/setup_pages.h"
#include "wizard/wizard_theme.h"

using platform::ui::Font;
using platform::ui::FontHeightFromPoints;
using platform::ui::MulDiv;
using zut::ui::Canvas;
using zut::ui::Rect;

namespace {
constexpr int HeaderHeight = 53;
constexpr int BandHeight = 10;
constexpr int BarInset = 2;
constexpr int FooterHeight = 44;
constexpr int PageGap = 4;
// The ticks of the active page's stretch are device pixels at every PPI.
constexpr int TickWidth = 3;
constexpr int TickStep = 6;
// The close question: OK and Cancel, question icon, Cancel as the default.
constexpr uint32_t CloseQuestionFlags =
    platform::MbOkCancel | platform::MbIconQuestion | platform::MbDefButton2;

} // namespace

// --- View infos ------------------------------------------------------------------------------

int TWizardCustomViewInfo::Ppi() const {
  return Form.FormPpi();
}

int TWizardCustomViewInfo::Scale(int value) const {
  return platform::ui::ScaleByPpi(value, Ppi());
}

void TWizardProgressViewInfo::Calculate() {
  const int width = Form.ClientSize().width;
  const int top = Scale(HeaderHeight);
  Bounds = {0, top, width, top + Scale(BandHeight)};
  BarBounds = {Bounds.left, Bounds.top + Scale(BarInset), Bounds.right,
               Bounds.bottom - Scale(BarInset)};
  // Two pages or fewer (the automatic runs) keep the width: only the track is drawn.
  if (Form.Pages.Count() > 2)
    SegmentWidth = BarBounds.Width() / (Form.Pages.Count() - 1);
}

void TWizardProgressViewInfo::Draw(Canvas& canvas, TSetupCustomPage* page) const {
  const TWizardPalette& palette = WizardPalette();
  canvas.FillRect(Bounds, palette.ProgressTrack);
  const int index = Form.Pages.IndexOf(page);
  if (index < 0)
    return;
  const int segmentLeft = BarBounds.left + index * SegmentWidth;
  const int ticks = SegmentWidth / TickStep;
  for (int i = 0; i < ticks; ++i) {
    const int x = segmentLeft + i * TickStep;
    canvas.FillRect({x, BarBounds.top, x + TickWidth, BarBounds.bottom}, palette.Accent);
  }
  const int filled = segmentLeft + MulDiv(SegmentWidth, page->GetProgress(), 100);
  canvas.FillRect({BarBounds.left, BarBounds.top, filled, BarBounds.bottom}, palette.Accent);
}

TWizardFormViewInfo::TWizardFormViewInfo(TWizardForm& form)
    : TWizardCustomViewInfo(form),
      HeaderImage(LoadSetupImage(form.Setup().Resources(), u"header.png")),
      HeaderImageDark(LoadSetupImage(form.Setup().Resources(), u"header_dark.png")) {}

Rect TWizardFormViewInfo::HeaderBounds() const {
  return {0, 0, Form.ClientSize().width, Scale(HeaderHeight)};
}

Rect TWizardFormViewInfo::FooterBounds() const {
  const auto client = Form.ClientSize();
  return {0, client.height - Scale(FooterHeight), client.width, client.height};
}

Rect TWizardFormViewInfo::HeaderTextBounds() const {
  const Rect header = HeaderBounds();
  return {header.left + Scale(144), header.top + Scale(6), header.right - Scale(16),
          header.bottom - Scale(12)};
}

Rect TWizardFormViewInfo::PageBounds(bool fullScreen) const {
  const int bottom = FooterBounds().top;
  const int width = Form.ClientSize().width;
  if (fullScreen)
    return {0, 0, width, bottom};
  return {0, Scale(HeaderHeight) + Scale(BandHeight) + Scale(PageGap), width, bottom};
}

void TWizardFormViewInfo::Draw(Canvas& canvas, TSetupCustomPage* page) const {
  const TWizardPalette& palette = WizardPalette();
  const auto client = Form.ClientSize();
  canvas.FillRect({0, 0, client.width, client.height}, palette.ContentBackground);
  const Rect footer = FooterBounds();
  canvas.FillRect(footer, palette.Accent);
  canvas.FillRect({footer.left, footer.top, footer.right, footer.top + 2}, palette.Accent);

  const Rect header = HeaderBounds();
  const platform::ui::Image& image = Form.DarkTheme() ? HeaderImageDark : HeaderImage;
  if (!image.IsEmpty())
    canvas.DrawImage(image, {0, 0, image.Width(), image.Height()}, header);
  canvas.FillRect({header.left, header.bottom - Scale(1), header.right, header.bottom},
                  palette.Accent);
  if (!page)
    return;

  const Rect text = HeaderTextBounds();
  const Font title{u"Segoe UI", FontHeightFromPoints(11, Ppi()), 0};
  const auto titleSize = canvas.MeasureText(title, page->Title);
  canvas.DrawText(page->Title, title, {text.right - titleSize.width, text.top}, palette.HeaderText);
  const Font description{u"Segoe UI", FontHeightFromPoints(8, Ppi()), 0};
  const auto descriptionSize = canvas.MeasureText(description, page->Description);
  canvas.DrawText(page->Description, description,
                  {text.right - descriptionSize.width, text.bottom - descriptionSize.height},
                  palette.HeaderText);
}

// --- The form --------------------------------------------------------------------------------

namespace {
zut::ui::TFormOptions WizardOptions() {
  zut::ui::TFormOptions options;
  options.className = u"TWizardForm";
  options.clientSize = {640, 480};
  options.closeBox = true;
  return options;
}
} // namespace

TWizardForm::TWizardForm(TSetup& setup, TPageFactory createPages)
    : TZUTForm(WizardOptions()), setup_(setup),
      listener_(std::make_shared<TNotifyForwarder>(
          [this](int32_t code, intptr_t param) { Notify(code, param); })) {
  SetName(u"WizardForm");
  UpdateWizardPalette(DarkTheme());

  auto& version = Add<zut::ui::TZUTLabel>();
  version.SetName(u"lbVerInfo");
  version.SetBounds(12, 447, 257, 25);
  version.SetAnchors(zut::ui::akLeft | zut::ui::akBottom);
  version.SetTransparent(true);
  lbVerInfo = &version;
  auto& back = Add<zut::ui::TZUTButton>();
  back.SetName(u"bBack");
  back.SetBounds(384, 447, 121, 25);
  back.SetAnchors(zut::ui::akRight | zut::ui::akBottom);
  back.onClick = [this] { bBackClick(); };
  bBack = &back;
  auto& next = Add<zut::ui::TZUTButton>();
  next.SetName(u"bNext");
  next.SetBounds(511, 447, 121, 25);
  next.SetAnchors(zut::ui::akRight | zut::ui::akBottom);
  next.SetDefault(true);
  next.onClick = [this] { bNextClick(); };
  SetDefaultButton(&next);
  bNext = &next;
  LayoutChildren();

  ProgressViewInfo = std::make_unique<TWizardProgressViewInfo>(*this);
  ViewInfo = std::make_unique<TWizardFormViewInfo>(*this);
  lbVerInfo->SetFontColor(WizardPalette().VersionText);
  setup_.AddListener(listener_);
  CreatePages(createPages);
  ApplyLanguage();
  UpdateButtons();
  // The run may have failed before the wizard was made (a damaged product package found
  // while the language was chosen): then its finish page tells why.
  SetActivePage(setup_.State() == ssFinished ? Pages.Last() : Pages.First());
}

TWizardForm::~TWizardForm() {
  listener_->Disconnect();
  setup_.RunFinalActions();
  setup_.RemoveListener(listener_);
  // The pages go before the view infos they are drawn with.
  while (!Children().empty())
    RemoveChild(*Children().back());
}

void TWizardForm::CreatePages(const TPageFactory& createPages) {
  if (createPages) {
    createPages(Pages);
    return;
  }
  if (!setup_.HasFlag(sfAuto))
    setup_.ProductInfo().PopulatePages(
        [this](const TSetupPageClass& pageClass) { Pages.AddPage(pageClass); });
  if (setup_.Mode() == smUninstall) {
    Pages.AddPage(std::make_unique<TSetupPageUninstall>());
    Pages.AddPage(std::make_unique<TSetupPageUninstallFinish>());
  } else {
    Pages.AddPage(std::make_unique<TSetupPageInstall>());
    Pages.AddPage(std::make_unique<TSetupPageFinish>());
  }
}

void TWizardForm::ApplyLanguage() {
  const TSetupResources& resources = setup_.Resources();
  Window().SetCaption(resources.GetString(u"Common", u"Caption"));
  SetCaption(resources.GetString(u"Common", u"Caption"));
  bBack->SetCaption(resources.GetString(u"Common", bBack->Name()));
  bNext->SetCaption(resources.GetString(u"Common", bNext->Name()));
  zut::ui::TZUTFolderBrowserCaptions& browser = zut::ui::FolderBrowserCaptions();
  browser.title = resources.GetString(u"Common", u"lBrowse");
  browser.newFolder = resources.GetString(u"Common", u"lNewFolder");
  browser.cancel = resources.GetString(u"Common", u"lCancel");
  browser.ok = resources.GetString(u"Common", u"lOk");
  lbVerInfo->SetCaption(setup_.ProductInfo().GetVersionText());
}

void TWizardForm::LanguageChanged() {
  ApplyLanguage();
  for (int i = 0; i < Pages.Count(); ++i)
    if (auto* page = dynamic_cast<TSetupPage*>(Pages.Page(i)))
      page->Localize();
  InvalidateAll();
}

bool TWizardForm::IsFullScreen(TSetupCustomPage* page) const {
  return dynamic_cast<TSetupPageFullScreen*>(page) != nullptr;
}

void TWizardForm::SetActivePage(TSetupCustomPage* page) {
  if (page == ActivePage)
    return;
  if (page) {
    if (auto owned = Pages.Detach(page))
      Adopt(std::move(owned));
    page->PlaceAt(ViewInfo->PageBounds(IsFullScreen(page)));
    page->LayoutChildren();
    // Before anything changes: a page that cannot be shown (its licence file is missing)
    // raises to the error display and leaves the user on the page they were on.
    page->Prepare();
  }
  // A focus inside the page that goes leaves with it: the form then has no active control
  // and Next takes the keyboard below, not whichever control happens to follow the lost one
  // (Back, where Enter would lead the user backwards).
  for (zut::ui::TZUTControl* c = FocusedControl(); ActivePage && c; c = c->Parent())
    if (c == ActivePage) {
      FocusControl(nullptr);
      break;
    }
  if (ActivePage)
    ActivePage->SetVisible(false);
  ActivePage = page;
  if (page)
    page->SetVisible(true);
  UpdateButtons();
  if (!FocusedControl() && bNext->CanFocus())
    FocusControl(bNext);
  InvalidateAll();
}

void TWizardForm::UpdateButtons() {
  bBack->SetVisible(Pages.CanMoveBack(ActivePage));
  bNext->SetEnabled(Pages.CanMoveNext(ActivePage) || (ActivePage && ActivePage == Pages.Last()));
  TSetupCustomPage* next = Pages.FindNext(ActivePage);
  std::u16string key = bNext->Name();
  if (!next)
    key = u"bFinish";
  else if (dynamic_cast<TSetupPageUninstall*>(next))
    key = u"bUninstall";
  else if (dynamic_cast<TSetupPageInstall*>(next))
    key = u"bInstall";
  bNext->SetCaption(setup_.Resources().GetString(u"Common", key));
  if (setup_.State() == ssFinished)
    Window().SetCloseEnabled(false);
  if (ProgressViewInfo)
    ProgressViewInfo->Calculate();
}

void TWizardForm::bNextClick() {
  if (Pages.CanMoveNext(ActivePage))
    SetActivePage(Pages.FindNext(ActivePage));
  else if (ActivePage && ActivePage == Pages.Last())
    Close();
}

void TWizardForm::bBackClick() {
  if (Pages.CanMoveBack(ActivePage))
    SetActivePage(Pages.FindPrev(ActivePage));
}

void TWizardForm::Notify(int32_t code, intptr_t param) {
  (void)param;
  switch (code) {
  case snFinished:
    if (closeWhenFinished_ || (setup_.HasFlag(sfAuto) && !setup_.HasErrors()))
      Close();
    else
      bNextClick();
    break;
  case snSetupFailed:
    // Nothing was written; the finish page says why, and the wizard can only be closed.
    SetActivePage(Pages.Last());
    break;
  case snUpdateNavigation:
    UpdateButtons();
    break;
  case snProgressChanged:
    InvalidateAll();
    break;
  default:
    break;
  }
}

bool TWizardForm::CloseQuery() {
  if (setup_.State() == ssFinished)
    return true;
  const int answer =
      platform::MessageBox(Window().Handle(), setup_.Resources().GetString(u"Common", u"QM"),
                           Window().Caption(), CloseQuestionFlags);
  if (answer != platform::IdOk)
    return false;
  if (setup_.State() == ssRunning && setup_.Dispatching()) {
    // Asked from a notification's message pump: the worker waits for that notification, so
    // waiting here for the worker would wait forever. It is told to stop instead, and the
    // end of the run closes the wizard.
    setup_.TerminateThread();
    closeWhenFinished_ = true;
    return false;
  }
  setup_.FreeThread();
  // Stopping a running worker records the abort; a run that never started has nobody to do
  // it, and without the record the final actions would still be launched.
  if (setup_.State() != ssFinished && !setup_.Cancelled()) {
    setup_.MarkCancelled();
    AddError(setup_.Resources().GetString(u"Common", u"E4"));
  }
  return true;
}

void TWizardForm::PaintBackground(Canvas& canvas, const Rect& dirty) {
  (void)dirty;
  ViewInfo->Draw(canvas, ActivePage);
  ProgressViewInfo->Draw(canvas, ActivePage);
}

void TWizardForm::OnDpiChanged(int ppi) {
  TZUTForm::OnDpiChanged(ppi);
  if (ViewInfo) {
    ProgressViewInfo->Calculate();
    if (ActivePage)
      ActivePage->PlaceAt(ViewInfo->PageBounds(IsFullScreen(ActivePage)));
    InvalidateAll();
  }
}

void TWizardForm::OnThemeChanged(bool dark) {
  TZUTForm::OnThemeChanged(dark);
  UpdateWizardPalette(dark);
  lbVerInfo->SetFontColor(WizardPalette().VersionText);
  InvalidateAll();
}
