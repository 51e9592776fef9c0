#include "wizard/setup_page_install.h"

#include "toolkit/controls/form.h"

TSetupPageInstall::TSetupPageInstall()
    : listener_(std::make_shared<TNotifyForwarder>(
          [this](int32_t code, intptr_t param) { Notify(code, param); })) {}

TSetupPageInstall::~TSetupPageInstall() {
  if (SetupInstance)
    SetupInstance->RemoveListener(listener_);
}

void TSetupPageInstall::Construct() {
  TSetupPage::Construct();
  // After the wizard: the last registered hears snFinished first, so the page has recorded
  // the end of the run when the wizard moves on.
  SetupInstance->AddListener(listener_);
}

int TSetupPageInstall::GetProgress() {
  if (finished_)
    return 100;
  return overall_ < 0 ? 0 : overall_;
}

bool TSetupPageInstall::CanGoNext() {
  return finished_;
}

void TSetupPageInstall::Prepare() {
  SetupInstance->Start(false);
}

void TSetupPageInstall::Notify(int32_t code, intptr_t param) {
  switch (code) {
  case snProgress: {
    const int overall = static_cast<int>((param >> 16) & 0xFFFF);
    // Repeated values change nothing on screen; skipping them keeps the worker's sends cheap.
    if (overall == overall_)
      return;
    overall_ = overall;
    // The wizard's band shows this page's progress.
    if (zut::ui::TZUTForm* form = Form())
      form->InvalidateAll();
    break;
  }
  case snFinished:
    finished_ = true;
    break;
  default:
    break;
  }
}
