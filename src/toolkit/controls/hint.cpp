#include "toolkit/controls/hint.h"

#include "toolkit/controls/control_painter.h"

namespace zut::ui {

TZUTStyleHint::TZUTStyleHint()
    : TZUTStyle({{Background1, u"Hint.Colors.Background1"},
                 {Background2, u"Hint.Colors.Background2"},
                 {Border, u"Hint.Colors.Border"},
                 {Text, u"Hint.Colors.Text"}},
                {{0, u"Common.Fonts.Default"}}, {}, {}, {}, nullptr) {}

namespace {
TFormOptions HintOptions(Size design, Point screen, platform::WindowHandle owner) {
  TFormOptions options;
  options.className = u"TZUTHintWindow";
  options.clientSize = design;
  options.closeBox = false;
  options.owner = owner;
  options.popup = true;
  options.screenPosition = screen;
  return options;
}

Size HintDesignSize(platform::ui::TextMeasurer& measurer, const std::u16string& text) {
  TZUTStyleHint style;
  return TZUTHintWindow::DesignSize(measurer, text, SkinFont(style.Fonts(0), 96));
}
} // namespace

Size TZUTHintWindow::DesignSize(platform::ui::TextMeasurer& measurer, const std::u16string& text,
                                const platform::ui::Font& font96) {
  Size text96 = MeasureTextBlock(measurer, font96, text, kMaxWidth - 2 * kPadding, true);
  return {text96.width + 2 * kPadding, text96.height + 2 * kPadding};
}

TZUTHintWindow::TZUTHintWindow(std::u16string text, Point screen, platform::WindowHandle owner,
                               int ppi, platform::ui::TextMeasurer& measurer)
    : TZUTForm(HintOptions(HintDesignSize(measurer, text), screen, owner)), text_(std::move(text)) {
  (void)ppi;
  SetMeasurer(measurer);
  style_.SetTargetPpi(FormPpi());
  style_.OnChanged = [this] { InvalidateAll(); };
}

void TZUTHintWindow::PaintBackground(Canvas& canvas, const Rect&) {
  Size client = Window().ClientSize();
  Rect all{0, 0, client.width, client.height};
  canvas.FillRect(all, SkinColor(style_.Colors(TZUTStyleHint::Background1).Value(), 0xFFFFFFE1u));
  canvas.FrameRect(all, SkinColor(style_.Colors(TZUTStyleHint::Border).Value(), 0xFF767676u), 1);
  TTextBlockOptions options;
  options.wordWrap = true;
  int padding = Scale(kPadding);
  DrawTextBlock(canvas, SkinFont(style_.Fonts(0), canvas.Ppi()),
                SkinColor(style_.Colors(TZUTStyleHint::Text).Value(), 0xFF000000u), text_,
                all.Inflate(-padding), options);
}

} // namespace zut::ui
