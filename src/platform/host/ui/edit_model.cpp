// Host backend: the edit field's text, caret and keys.
#include "platform/host/ui/edit_model.h"

#include <algorithm>

namespace platform::ui::host {
namespace {

bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

void EditModel::SetText(std::u16string_view text) {
  text_ = std::u16string(text);
  caret_ = anchor_ = 0;
  changed_ = true;
}

void EditModel::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
}

void EditModel::SetCaret(size_t position, bool extend) {
  caret_ = std::min(position, text_.size());
  if (caret_ > 0 && caret_ < text_.size() && IsLowSurrogate(text_[caret_]))
    --caret_; // never between the halves of a pair
  if (!extend)
    anchor_ = caret_;
}

size_t EditModel::Previous(size_t position) const {
  if (position == 0)
    return 0;
  --position;
  if (position > 0 && IsLowSurrogate(text_[position]))
    --position;
  return position;
}

size_t EditModel::Next(size_t position) const {
  if (position >= text_.size())
    return text_.size();
  ++position;
  if (position < text_.size() && IsLowSurrogate(text_[position]))
    ++position;
  return position;
}

void EditModel::ReplaceSelection(std::u16string_view with) {
  size_t start = SelectionStart();
  text_.replace(start, SelectionEnd() - start, with);
  caret_ = anchor_ = start + with.size();
  changed_ = true;
}

EditModel::KeyResult EditModel::OnKey(const KeyEvent& key) {
  if (key.kind != KeyEvent::Kind::Down)
    return KeyResult::Handled;
  bool shift = key.modifiers & ModShift;
  bool control = key.modifiers & ModControl;
  if (key.modifiers & ModAlt)
    return KeyResult::NotMine;
  switch (key.virtualKey) {
  case VkTab:
  case VkReturn:
  case VkEscape:
    return KeyResult::NotMine;
  case VkLeft:
  case VkUp: // a single line: up and down move as left and right
    if (HasSelection() && !shift)
      SetCaret(SelectionStart(), false);
    else
      SetCaret(Previous(caret_), shift);
    return KeyResult::Handled;
  case VkRight:
  case VkDown:
    if (HasSelection() && !shift)
      SetCaret(SelectionEnd(), false);
    else
      SetCaret(Next(caret_), shift);
    return KeyResult::Handled;
  case VkHome:
    SetCaret(0, shift);
    return KeyResult::Handled;
  case VkEnd:
    SetCaret(text_.size(), shift);
    return KeyResult::Handled;
  case VkBack:
  case VkDelete:
    if (readOnly_)
      return KeyResult::Handled;
    // Without a selection, the character before (Backspace) or after (Delete) the caret.
    if (!HasSelection())
      anchor_ = key.virtualKey == VkBack ? Previous(caret_) : Next(caret_);
    if (HasSelection())
      ReplaceSelection({});
    return KeyResult::Handled;
  case 'A':
    if (control)
      SelectAll();
    return KeyResult::Handled;
  default:
    return KeyResult::Handled;
  }
}

void EditModel::OnChar(char16_t c) {
  if (readOnly_ || c < 0x20 || c == 0x7F)
    return;
  ReplaceSelection(std::u16string_view(&c, 1));
}

bool EditModel::TakeChanged() {
  bool changed = changed_;
  changed_ = false;
  return changed;
}

} // namespace platform::ui::host
