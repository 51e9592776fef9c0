#include "toolkit/controls/message_dialog.h"

#include "toolkit/controls/button.h"
#include "toolkit/controls/control_painter.h"
#include "toolkit/controls/label.h"
#include "toolkit/skin/style.h"

#include <algorithm>

namespace zut::ui {

namespace {

// At 96 PPI: the widest the text grows, the padding, the buttons and the gaps between them.
constexpr int kTextWidth = 360;
constexpr int kPadding = 16;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;

TZUTValidationLabel::TIcon IconOf(uint32_t flags) {
  switch (flags & 0xF0) {
  case platform::MbIconError:
    return TZUTValidationLabel::TIcon::Error;
  case platform::MbIconWarning:
    return TZUTValidationLabel::TIcon::Warning;
  default:
    return TZUTValidationLabel::TIcon::Information;
  }
}

std::u16string ButtonName(int id) {
  switch (id) {
  case platform::IdOk:
    return u"bOk";
  case platform::IdCancel:
    return u"bCancel";
  case platform::IdAbort:
    return u"bAbort";
  case platform::IdRetry:
    return u"bRetry";
  case platform::IdIgnore:
    return u"bIgnore";
  case platform::IdYes:
    return u"bYes";
  default:
    return u"bNo";
  }
}

TFormOptions DialogOptions(std::u16string_view text, std::u16string_view caption, uint32_t flags,
                           platform::WindowHandle owner) {
  TFormOptions options;
  options.className = u"TZUTMessageDialog";
  options.caption = std::u16string(caption);
  options.owner = owner;
  options.closeBox = TZUTMessageDialog::CloseResult(flags) != 0;
  // The final size follows the text once the form can measure it.
  (void)text;
  options.clientSize = {kTextWidth + 2 * kPadding, 120};
  return options;
}

} // namespace

std::vector<int> TZUTMessageDialog::ButtonsOf(uint32_t flags) {
  using namespace platform;
  switch (flags & 0x0F) {
  case MbOkCancel:
    return {IdOk, IdCancel};
  case MbAbortRetryIgnore:
    return {IdAbort, IdRetry, IdIgnore};
  case MbYesNoCancel:
    return {IdYes, IdNo, IdCancel};
  case MbYesNo:
    return {IdYes, IdNo};
  case MbRetryCancel:
    return {IdRetry, IdCancel};
  default:
    return {IdOk};
  }
}

std::u16string TZUTMessageDialog::ButtonCaption(int id) {
  switch (id) {
  case platform::IdOk:
    return u"OK";
  case platform::IdCancel:
    return u"Cancel";
  case platform::IdAbort:
    return u"&Abort";
  case platform::IdRetry:
    return u"&Retry";
  case platform::IdIgnore:
    return u"&Ignore";
  case platform::IdYes:
    return u"&Yes";
  default:
    return u"&No";
  }
}

int TZUTMessageDialog::CloseResult(uint32_t flags) {
  std::vector<int> buttons = ButtonsOf(flags);
  if (std::find(buttons.begin(), buttons.end(), platform::IdCancel) != buttons.end())
    return platform::IdCancel;
  if (buttons.size() == 1)
    return platform::IdOk;
  return 0;
}

TZUTMessageDialog::TZUTMessageDialog(std::u16string_view text, std::u16string_view caption,
                                     uint32_t flags, platform::WindowHandle owner)
    : TZUTForm(DialogOptions(text, caption, flags, owner)), flags_(flags) {
  TZUTValidationLabel& label = Add<TZUTValidationLabel>();
  label.SetName(u"lbMessage");
  label.SetIcon(IconOf(flags));
  label.SetWordWrap(true);
  label.SetCaption(std::u16string(text));
  label.SetBounds(kPadding, kPadding, kTextWidth, 20);
  label.SetAutoSize(true);

  std::vector<int> ids = ButtonsOf(flags);
  int defaultIndex = std::min(int((flags >> 8) & 0x3), int(ids.size()) - 1);
  int count = int(ids.size());
  int top = label.DesignBounds().bottom + kPadding;
  int width = kTextWidth + 2 * kPadding;
  int left = width - kPadding - count * kButtonWidth - (count - 1) * kButtonGap;
  for (int i = 0; i < count; ++i) {
    int id = ids[size_t(i)];
    TZUTButton& button = Add<TZUTButton>();
    button.SetName(ButtonName(id));
    button.SetCaption(ButtonCaption(id));
    button.SetBounds(left + i * (kButtonWidth + kButtonGap), top, kButtonWidth, kButtonHeight);
    button.SetModalResult(id);
    if (i == defaultIndex) {
      button.SetDefault(true);
      FocusControl(&button);
    }
    if (id == CloseResult(flags))
      button.SetCancel(true);
  }
  int height = top + kButtonHeight + kPadding;
  Window().SetClientSize({Scale(width), Scale(height)});
  PlaceAt({0, 0, Scale(width), Scale(height)});
}

bool TZUTMessageDialog::CloseQuery() {
  int result = CloseResult(flags_);
  if (result == 0)
    return false;
  if (ModalResult() == mrNone)
    SetModalResult(result);
  return true;
}

int TZUTMessageDialog::Execute(TZUTForm* owner) {
  return ShowModal(owner);
}

int ShowMessageDialog(TZUTForm* owner, std::u16string_view text, std::u16string_view caption,
                      uint32_t flags) {
  TZUTMessageDialog dialog(text, caption, flags, owner ? owner->Window().Handle() : 0);
  return dialog.Execute(owner);
}

} // namespace zut::ui
