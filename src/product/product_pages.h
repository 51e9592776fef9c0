// The KOVA product's own wizard pages: the setup page (destination, update, backup, portable
// or normal install), the integration page (shortcuts and shell integration) and the uninstall
// options page. They hold no state of their own: the setup object's path and flags and its
// settings are the truth, and every Prepare and refresh derives the controls from there.
//
// Threading: main thread only.
#pragma once

#include "toolkit/controls/check_box.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/label.h"
#include "wizard/setup_page.h"

#include <vector>

// Where and how the product is installed.
class TSetupPageSetup : public TSetupPage {
public:
  std::u16string_view ClassName() const override { return u"TSetupPageSetup"; }
  void CreateControls() override;
  void Localize() override;
  void Prepare() override;
  // A destination is given and the setup can install into it.
  bool CanGoNext() override;

  // The folder a browsed folder stands for: folder itself when its last name is the product's
  // name (in any letter case), else the product's folder inside it.
  static std::u16string BrowsedDestination(std::u16string_view folder, std::u16string_view name);

  // What a user does (the controls' handlers; tests drive them directly).
  void PathTyped();
  void Browse();
  void UpdateOrBackupClicked();
  void ModeClicked();
  // Re-derives every control from the setup object.
  void Refresh();

  zut::ui::TZUTEdit* PathEdit = nullptr;
  zut::ui::TZUTCheckBox* CB4 = nullptr; // make a backup
  zut::ui::TZUTCheckBox* CB1 = nullptr; // update the installed copy
  zut::ui::TZUTRadioBox* CB2 = nullptr; // normal install
  zut::ui::TZUTRadioBox* CB3 = nullptr; // portable
  // The warnings shown now, lowest first.
  std::vector<zut::ui::TZUTValidationLabel*> Warnings;

private:
  void AddWarning(std::u16string text, zut::ui::TZUTValidationLabel::TIcon icon);
  // An update keeps the installed copy's mode, whatever was chosen before.
  void FollowInstalledMode();

  bool typing_ = false; // the change comes from typing in the edit
  // The page less its margins, below every other control; the warnings stand at its bottom.
  zut::ui::TZUTControl* warningArea_ = nullptr;
};

// Shortcuts and the shell integration; offered unless the run is portable or an update.
class TSetupPageIntegration : public TSetupPage {
public:
  std::u16string_view ClassName() const override { return u"TSetupPageIntegration"; }
  void CreateControls() override;
  bool IsAvailable() override;
  // The boxes from the settings; writes nothing.
  void Prepare() override;
  // Stores all five boxes (on any click only).
  void Store();

  zut::ui::TZUTCheckBox* CB1 = nullptr; // desktop shortcut
  zut::ui::TZUTCheckBox* CB2 = nullptr; // Start menu shortcut
  zut::ui::TZUTCheckBox* CB3 = nullptr; // file associations
  zut::ui::TZUTCheckBox* CB4 = nullptr; // integration into Windows
  zut::ui::TZUTCheckBox* CB5 = nullptr; // context menu
};

// What an uninstall removes besides the program: the backups and the users' content.
class TSetupPageUninstallParams : public TSetupPage {
public:
  std::u16string_view ClassName() const override { return u"TSetupPageUninstallParams"; }
  void CreateControls() override;
  void Prepare() override;
  // Stores both boxes (on a click only).
  void Store();

  zut::ui::TZUTCheckBox* CB1 = nullptr; // remove the backups
  zut::ui::TZUTCheckBox* CB2 = nullptr; // remove the users' content
};
