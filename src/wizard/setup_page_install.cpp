#include "wizard/setup_page_install.h"

#include "toolkit/controls/form.h"

TSetupPageInstall::TSetupPageInstall()
    : listener_(std::make_shared<TNotifyForwarder>(
          [this](int32_t code, intptr_t param) { Notify(code, param); })) {}

TSetupPageInstall::~TSetupPageInstall() {
  listener_->Disconnect();
  if (SetupInstance)
    SetupInstance->RemoveListener(listener_);
}

void TSetupPageInstall::CreateControls() {
  TSetupPage::CreateControls();
  CurrentBar = &CreateControl<zut::ui::TZUTProgressBar>(30, 40, 580, 18);
  OverallBar = &CreateControl<zut::ui::TZUTProgressBar>(30, 65, 580, 18);
  // Unnamed: its first text is set below, later ones come from the worker.
  Status = &CreateLabel(30, 16, 580, 18, {}, false);
  Status->SetFontSize(8);
}

void TSetupPageInstall::Construct() {
  TSetupPage::Construct();
  Status->SetCaption(GetString(u"L1"));
  // After the wizard: the last registered hears snFinished first, so the page has recorded
  // the end of the run when the wizard moves on.
  SetupInstance->AddListener(listener_);
}

int TSetupPageInstall::GetProgress() {
  return OverallBar->Position();
}

bool TSetupPageInstall::CanGoNext() {
  return Finished;
}

void TSetupPageInstall::Prepare() {
  SetupInstance->Start(false);
}

void TSetupPageInstall::Notify(int32_t code, intptr_t param) {
  switch (code) {
  case snFinished:
    Finished = true;
    break;
  case snProgress: {
    const int current = static_cast<int>(param & 0xFFFF);
    const int overall = static_cast<int>((param >> 16) & 0xFFFF);
    // A worker reports often: values already shown cost no repaint.
    if (CurrentBar->Position() == current && OverallBar->Position() == overall)
      return;
    CurrentBar->SetPosition(current);
    OverallBar->SetPosition(overall);
    // The wizard's band shows the overall progress too.
    if (zut::ui::TZUTForm* form = Form())
      form->InvalidateAll();
    // Once the pump reports the page gone, nothing of it may be touched.
    if (!Pump())
      return;
    break;
  }
  case snStatusText:
    Status->SetCaption(*reinterpret_cast<const std::u16string*>(param));
    if (!Pump())
      return;
    break;
  default:
    break;
  }
}

bool TSetupPageInstall::Pump() {
  const std::weak_ptr<char> alive = alive_;
  zut::ui::ProcessMessages();
  if (alive.expired())
    return false;
  const zut::ui::TZUTForm* form = Form();
  return form && !form->IsClosed();
}
