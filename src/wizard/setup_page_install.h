// The run pages: the install page starts the worker when it is shown, shows its progress (the
// current action's and the overall one, which is also the wizard's band) and status text, and
// lets the wizard on only once the run has ended; there is no way back from it. The uninstall page
// is the same page for an uninstall run (the wizard tells the two apart for the caption of the Next
// button before them).
//
// Threading: main thread only (notifications arrive there).
#pragma once

#include "core/setup.h"
#include "toolkit/controls/progress_bar.h"
#include "wizard/setup_page.h"

#include <memory>

class TSetupPageInstall : public TSetupPage {
public:
  TSetupPageInstall();
  ~TSetupPageInstall() override;
  std::u16string_view ClassName() const override { return u"TSetupPageInstall"; }

  int GetProgress() override;
  bool CanGoBack() override { return false; }
  bool CanGoNext() override;
  void Prepare() override;
  void Construct() override;
  void CreateControls() override;

  virtual void Notify(int32_t code, intptr_t param);

  zut::ui::TZUTLabel* Status = nullptr;
  bool Finished = false;
  zut::ui::TZUTProgressBar* CurrentBar = nullptr;
  zut::ui::TZUTProgressBar* OverallBar = nullptr;

protected:
  // Lets the wizard repaint and take input while the worker waits for the notification under
  // way. The user may close the wizard meanwhile, and whatever the messages do may destroy
  // this page: false when the page is gone or its wizard closed, and then nothing of the page
  // may be touched any more.
  bool Pump();

private:
  std::shared_ptr<TNotifyForwarder> listener_;
  // Expires with the page; Pump's check that it is still there.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

class TSetupPageUninstall : public TSetupPageInstall {
public:
  std::u16string_view ClassName() const override { return u"TSetupPageUninstall"; }
};
