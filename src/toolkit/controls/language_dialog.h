// The language chooser shown before any other window: a small modal form with the languages
// in a drop-down list (a flag and a name each) and an OK button. It is left only with OK (or
// Enter): the close box is disabled and Escape does nothing, because the program cannot go on
// without a language and the choice costs the user one click.
//
// Threading: main thread only.
#pragma once

#include "platform/ui/image.h"
#include "toolkit/controls/button.h"
#include "toolkit/controls/form.h"
#include "toolkit/controls/image_combo_box.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zut::ui {

struct TZUTLanguageEntry {
  std::u16string name;
  // An ICO file's bytes; empty, or an icon that cannot be read, lists the entry without one.
  std::vector<uint8_t> icon;
  int tag = 0; // what Selection reports for the entry
};

class TZUTCustomLanguageDialog : public TZUTForm {
public:
  // The caption is fixed: no language has been loaded when the dialog is shown.
  TZUTCustomLanguageDialog();
  std::u16string_view ClassName() const override { return u"TZUTCustomLanguageDialog"; }

  // Lists the entries in the given order and selects the one at position selected (-1 for
  // none).
  void SetLanguages(const std::vector<TZUTLanguageEntry>& entries, int selected);
  // The selected entry's tag, or -1 when nothing is selected.
  int Selection() const;
  // Shows the dialog modally; returns Selection once it is left.
  int Execute();

  TZUTImageComboBox* cbLanguages = nullptr;
  TZUTButton* bOk = nullptr;

protected:
  // Only OK leaves the dialog.
  bool CloseQuery() override { return ModalResult() == mrOk; }

private:
  std::vector<int> tags_;
};

} // namespace zut::ui
