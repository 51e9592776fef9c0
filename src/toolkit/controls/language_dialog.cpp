#include "toolkit/controls/language_dialog.h"

namespace zut::ui {

namespace {

TFormOptions DialogOptions() {
  TFormOptions options;
  options.className = u"TZUTCustomLanguageDialog";
  options.caption = u"Select Language";
  options.clientSize = {220, 75};
  options.closeBox = false;
  // Nothing else of the setup is on the screen yet; the dialog must not hide behind other
  // programs' windows.
  options.topmost = true;
  return options;
}

} // namespace

TZUTCustomLanguageDialog::TZUTCustomLanguageDialog() : TZUTForm(DialogOptions()) {
  cbLanguages = &Add<TZUTImageComboBox>();
  cbLanguages->SetName(u"cbLanguages");
  cbLanguages->SetImageSize({16, 16});
  cbLanguages->SetBounds(8, 8, 204, 23);
  cbLanguages->SetAlign(TAlign::alTop);
  cbLanguages->SetMargins({8, 8, 8, 8});

  bOk = &Add<TZUTButton>();
  bOk->SetName(u"bOk");
  bOk->SetCaption(u"OK");
  bOk->SetBounds(60, 42, 100, 25);
  bOk->SetAlign(TAlign::alBottom);
  bOk->SetMargins({60, 0, 60, 8});
  bOk->SetModalResult(mrOk);
  bOk->SetDefault(true);
  LayoutChildren();
  FocusControl(cbLanguages);
}

void TZUTCustomLanguageDialog::SetLanguages(const std::vector<TZUTLanguageEntry>& entries,
                                            int selected) {
  cbLanguages->Clear();
  tags_.clear();
  for (const TZUTLanguageEntry& entry : entries) {
    int imageIndex = -1;
    platform::ui::Image icon;
    if (!entry.icon.empty() && platform::ui::DecodeIcon(entry.icon, {16, 16}, icon))
      imageIndex = cbLanguages->AddImage(std::move(icon));
    cbLanguages->InsertItem(-1, {entry.name, imageIndex, static_cast<intptr_t>(tags_.size())});
    tags_.push_back(entry.tag);
  }
  cbLanguages->SetItemIndex(selected >= 0 && selected < int(tags_.size()) ? selected : -1);
}

int TZUTCustomLanguageDialog::Selection() const {
  const int index = cbLanguages->ItemIndex();
  if (index < 0 || index >= int(cbLanguages->Items().size()))
    return -1;
  return tags_[size_t(cbLanguages->Items()[size_t(index)].data)];
}

int TZUTCustomLanguageDialog::Execute() {
  ShowModal();
  return Selection();
}

} // namespace zut::ui
