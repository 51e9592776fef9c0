// The standard pages every run shows: welcome, licence, ready, and the finish pages. (The run
// pages are in setup_page_install.h.)
//
// Threading: main thread only.
#pragma once

#include "toolkit/controls/check_box.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/memo.h"
#include "wizard/setup_page.h"

#include <vector>

class TSetupPageWelcome : public TSetupPageFullScreen {
public:
  std::u16string_view ClassName() const override { return u"TSetupPageWelcome"; }
};

// The licence of the chosen language family; Next only once the user accepts it.
class TSetupPageLicense : public TSetupPage {
public:
  std::u16string_view ClassName() const override { return u"TSetupPageLicense"; }
  void CreateControls() override;
  bool CanGoBack() override { return false; }
  bool CanGoNext() override;
  void Prepare() override;
  void OnShowingChanged() override;

  zut::ui::TZUTCheckBox* Accept = nullptr;
  zut::ui::TZUTRichViewer* Viewer = nullptr;
};

// What the run is about to do, rebuilt from the current choices at each visit.
class TSetupPageReadyToInstall : public TSetupPage {
public:
  std::u16string_view ClassName() const override { return u"TSetupPageReadyToInstall"; }
  void CreateControls() override;
  void Prepare() override;

  zut::ui::TZUTRichViewer* Summary = nullptr;
};

// The end of a run: its success texts, or after a failure the title "E1" in red over the list
// of errors.
class TSetupPageCustomFinish : public TSetupPageFullScreen {
public:
  std::u16string_view ClassName() const override { return u"TSetupPageCustomFinish"; }
  void CreateControls() override;
  bool CanGoBack() override { return false; }
  void Prepare() override;

  zut::ui::TZUTMemo* ErrorMemo = nullptr;
};

// The install's end: the programs to start (one ticked box per script action, kept in the
// settings' "Actions" section) and the product's home page.
class TSetupPageFinish : public TSetupPageCustomFinish {
public:
  std::u16string_view ClassName() const override { return u"TSetupPageFinish"; }
  void CreateControls() override;
  void Prepare() override;

  std::vector<zut::ui::TZUTCheckBox*> ActionBoxes;
  zut::ui::TZUTLabel* HomePage = nullptr;

private:
  void StoreChoices();
};

class TSetupPageUninstallFinish : public TSetupPageCustomFinish {
public:
  std::u16string_view ClassName() const override { return u"TSetupPageUninstallFinish"; }
};
