// Host backend: the behaviour of the single-line edit field without any drawing: text, caret,
// selection and the keys a user types. The host's native edit (host_window.cpp) paints it.
#pragma once

#include "platform/ui/input.h"

#include <string>
#include <string_view>

namespace platform::ui::host {

class EditModel {
public:
  enum class KeyResult {
    Handled, // consumed (the text may have changed: see Changed)
    NotMine, // for the form: Tab, Enter, Escape, Alt combinations
  };

  const std::u16string& Text() const { return text_; }
  // Replaces the text; the caret goes to the start, nothing selected (as the system's edit).
  void SetText(std::u16string_view text);
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool ReadOnly() const { return readOnly_; }
  void SelectAll();
  void SetCaret(size_t position, bool extend);

  size_t Caret() const { return caret_; }
  size_t SelectionStart() const { return std::min(anchor_, caret_); }
  size_t SelectionEnd() const { return std::max(anchor_, caret_); }
  bool HasSelection() const { return anchor_ != caret_; }

  KeyResult OnKey(const KeyEvent& key);
  // A typed character; control characters are ignored (their keys did the work).
  void OnChar(char16_t c);
  // Whether the text changed since the last call (and forgets it).
  bool TakeChanged();

private:
  void ReplaceSelection(std::u16string_view with);
  size_t Previous(size_t position) const;
  size_t Next(size_t position) const;

  std::u16string text_;
  size_t caret_ = 0;
  size_t anchor_ = 0;
  bool readOnly_ = false;
  bool changed_ = false;
};

} // namespace platform::ui::host
