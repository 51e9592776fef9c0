#include "wizard/setup_language_dialog.h"

TSetupLanguageDialog::TSetupLanguageDialog(const std::vector<TSetupLanguageItem>& items,
                                           int preselected) {
  std::vector<zut::ui::TZUTLanguageEntry> entries;
  entries.reserve(items.size());
  for (const TSetupLanguageItem& item : items)
    entries.push_back({item.Name, item.Icon, item.Index});
  SetLanguages(entries, preselected);
}

int ChooseSetupLanguage(const std::vector<TSetupLanguageItem>& items, int preselected) {
  TSetupLanguageDialog dialog(items, preselected);
  return dialog.Execute();
}
