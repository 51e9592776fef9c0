// Hints: a control's Hint text shown in a small popup near the pointer when the pointer rests on
// the control, in the skin's hint colours; it goes when the pointer leaves or a button is pressed.
#pragma once

#include "toolkit/controls/form.h"
#include "toolkit/skin/style.h"

#include <memory>
#include <string>

namespace zut::ui {

class TZUTStyleHint : public TZUTStyle {
public:
  enum Color { Background1 = 0, Background2 = 1, Border = 2, Text = 3 };
  TZUTStyleHint();
};

class TZUTHintWindow : public TZUTForm {
public:
  // At 96 PPI: the widest a hint grows before its text wraps, and the padding.
  static constexpr int kMaxWidth = 320;
  static constexpr int kPadding = 6;

  // A hint showing text with its top-left at screen (device pixels) for a form of that PPI.
  TZUTHintWindow(std::u16string text, Point screen, platform::WindowHandle owner, int ppi,
                 platform::ui::TextMeasurer& measurer);
  std::u16string_view ClassName() const override { return u"TZUTHintWindow"; }
  const std::u16string& Text() const { return text_; }

  // The client size at 96 PPI that text needs.
  static Size DesignSize(platform::ui::TextMeasurer& measurer, const std::u16string& text,
                         const platform::ui::Font& font96);

protected:
  void PaintBackground(Canvas& canvas, const Rect& dirty) override;

private:
  std::u16string text_;
  TZUTStyleHint style_;
};

} // namespace zut::ui
