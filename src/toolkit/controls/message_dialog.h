// The toolkit's message box: a modal form with the icon of its kind, the text wrapped to a
// readable width, and the buttons of one of the standard sets (the platform's Mb* flags), the
// default one as the flags say. Escape and the close box answer Cancel where the set has it (or
// OK for a lone OK button); the keyboard reaches every button.
#pragma once

#include "platform/message_box.h"
#include "toolkit/controls/form.h"

#include <string>
#include <vector>

namespace zut::ui {

class TZUTButton;
class TZUTValidationLabel;

class TZUTMessageDialog : public TZUTForm {
public:
  // The buttons of a set, in their order, as result ids (IdOk, IdCancel, ...).
  static std::vector<int> ButtonsOf(uint32_t flags);
  // The caption of a result id's button: "OK", "Cancel", "&Yes", "&No", "&Abort", "&Retry",
  // "&Ignore".
  static std::u16string ButtonCaption(int id);

  TZUTMessageDialog(std::u16string_view text, std::u16string_view caption, uint32_t flags,
                    platform::WindowHandle owner);
  std::u16string_view ClassName() const override { return u"TZUTMessageDialog"; }

  // Shows the dialog modally over owner (may be null) and returns the chosen button's id.
  int Execute(TZUTForm* owner);

  // What a box with these flags answers when closed without a button: IdCancel when it has
  // Cancel, IdOk for a lone OK, else 0 (the close box is disabled then).
  static int CloseResult(uint32_t flags);

protected:
  bool CloseQuery() override;

private:
  uint32_t flags_;
};

// Shows a toolkit message box and returns the button's id.
int ShowMessageDialog(TZUTForm* owner, std::u16string_view text, std::u16string_view caption,
                      uint32_t flags);

} // namespace zut::ui
