#include "wizard/setup_pages.h"

#include "ZUT/Base/strings.h"
#include "core/setup.h"
#include "core/setup_action.h"
#include "core/summary_builder.h"
#include "toolkit/controls/form.h"

using zut::ui::TAlign;
using zut::ui::TMargins;

// --- Licence ---------------------------------------------------------------------------------

void TSetupPageLicense::CreateControls() {
  TSetupPage::CreateControls();
  Viewer = &Add<zut::ui::TZUTRichViewer>();
  Viewer->SetAlign(TAlign::alClient);
  Viewer->SetMargins({28, 22, 28, 4});
  Accept = &CreateCheckBox(0, 0, 0, 16, u"L1", [this] { UpdateNavigation(); });
  Accept->SetAlign(TAlign::alBottom);
  Accept->SetMargins({28, 4, 28, 22});
}

bool TSetupPageLicense::CanGoNext() {
  return Accept->Checked();
}

void TSetupPageLicense::Prepare() {
  // A missing licence file raises here, shown by the application's error display.
  auto license = Resources().GetLicense();
  if (!license)
    return;
  const std::string_view rtf = license->View();
  Viewer->LoadRtf({reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()});
}

void TSetupPageLicense::OnShowingChanged() {
  TSetupPage::OnShowingChanged();
  if (IsShowing() && !Accept->Checked())
    Viewer->SetFocus();
}

// --- Ready -----------------------------------------------------------------------------------

void TSetupPageReadyToInstall::CreateControls() {
  TSetupPage::CreateControls();
  Summary = &Add<zut::ui::TZUTRichViewer>();
  Summary->SetAlign(TAlign::alClient);
  Summary->SetMargins({28, 22, 28, 22});
  Summary->SetEnabled(false);
}

void TSetupPageReadyToInstall::Prepare() {
  TSetupSummaryBuilder builder;
  SetupInstance->ProductInfo().PopulateActions(
      [&](const TSetupActionClass& actionClass) { actionClass.Create()->BuildSummary(builder); });
  Summary->SetText(builder.ToString());
}

// --- Finish pages ----------------------------------------------------------------------------

void TSetupPageCustomFinish::CreateControls() {
  TSetupPageFullScreen::CreateControls();
  ErrorMemo = &Add<zut::ui::TZUTMemo>();
  ErrorMemo->SetAlign(TAlign::alClient);
  ErrorMemo->SetMargins({210, 120, 20, 4});
  ErrorMemo->SetVisible(false);
}

void TSetupPageCustomFinish::Prepare() {
  const TZUTStringList errors = SetupInstance->Errors();
  const bool failed = errors.Count() > 0;
  ErrorMemo->SetVisible(failed);
  if (failed) {
    L1->SetFontColor(platform::ui::MakeColor(0xFF, 0x00, 0x00));
    L1->SetCaption(GetString(u"E1"));
    L2->SetCaption(GetString(u"E2"));
    std::u16string lines;
    for (int i = 0; i < errors.Count(); ++i) {
      if (i > 0)
        lines += u"\r\n";
      lines += errors[i];
    }
    ErrorMemo->SetText(lines);
  } else {
    L1->SetCaption(GetString(u"L1"));
    L2->SetCaption(GetString(u"L2"));
  }
}

void TSetupPageFinish::CreateControls() {
  TSetupPageCustomFinish::CreateControls();
  HomePage = &CreateControl<zut::ui::TZUTLabel>(0, 0, 0, 0, u"L3");
  HomePage->SetAlign(TAlign::alBottom);
  HomePage->SetMargins({210, 0, 20, 4});
  HomePage->SetURL(SetupInstance->ProductInfo().GetHomePage());
  HomePage->SetAlignment(zut::ui::THorzAlign::Center);
  HomePage->SetFontColor(platform::ui::MakeColor(0x00, 0x66, 0xCC));
  HomePage->SetFontSize(8);
  HomePage->SetAutoSize(true);
  HomePage->SetTransparent(true);
  const TSetupScriptGroup& actions = Resources().Script().Actions;
  for (int i = 0; i < actions.Count(); ++i) {
    auto& box = CreateCheckBox(210, 120 + 24 * i, 320, 17, u"CB" + zut::IntToStr(i + 1),
                               [this] { StoreChoices(); });
    box.SetChecked(true);
    ActionBoxes.push_back(&box);
  }
}

void TSetupPageFinish::Prepare() {
  TSetupPageCustomFinish::Prepare();
  const TSetupScriptGroup& actions = Resources().Script().Actions;
  for (size_t i = 0; i < ActionBoxes.size(); ++i) {
    ActionBoxes[i]->SetCaption(GetString(actions.Items(int(i)).DisplayName()));
    // After a failed run no program is offered.
    ActionBoxes[i]->SetVisible(!ErrorMemo->Visible());
  }
  StoreChoices();
}

void TSetupPageFinish::StoreChoices() {
  const TSetupScriptGroup& actions = Resources().Script().Actions;
  for (size_t i = 0; i < ActionBoxes.size(); ++i)
    Settings().WriteBool(u"Actions", actions.Items(int(i)).FileName, ActionBoxes[i]->Checked());
}
