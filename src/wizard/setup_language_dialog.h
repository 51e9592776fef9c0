// The setup's language chooser: the toolkit's language dialog filled with the language files
// of the setup package, shown before the wizard of an interactive run.
//
// Threading: main thread only.
#pragma once

#include "core/setup_resources.h"
#include "toolkit/controls/language_dialog.h"

#include <vector>

class TSetupLanguageDialog : public zut::ui::TZUTCustomLanguageDialog {
public:
  // Lists items (in their order, with their flags) and selects the one at preselected.
  TSetupLanguageDialog(const std::vector<TSetupLanguageItem>& items, int preselected);
};

// The setup resources' chooser: shows the dialog and returns the chosen file's index in the
// language files (the item's Index), or -1 when nothing was selected.
int ChooseSetupLanguage(const std::vector<TSetupLanguageItem>& items, int preselected);
