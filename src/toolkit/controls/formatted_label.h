// The formatted label: markup text (bold, colours, sizes, links, detected e-mail addresses and
// web addresses) laid out by the toolkit's text layout, word-wrapped, in the skin's label
// colours, with optional borders and background. A link pressed and released over the same link
// raises OnLinkExecute and, unless handled, opens with the shell; the pointer over a link is the
// hand.
#pragma once

#include "toolkit/controls/control.h"
#include "toolkit/skin/style.h"
#include "toolkit/text/text_layout.h"

#include <functional>
#include <memory>

namespace zut::ui {

enum TZUTFormattedLabelOption : uint8_t {
  floAutoDetectEmails = 0x1,
  floAutoDetectURLs = 0x2,
  floAutoDetectTimeCodes = 0x4,
};

class TZUTFormattedLabel : public TZUTControl {
public:
  enum StyleColor {
    Border1 = 0,
    Border2 = 1,
    Background = 2,
    Text = 4,
    TextDisabled = 5,
    TextHyperlink = 10
  };

  TZUTFormattedLabel();
  ~TZUTFormattedLabel() override;
  std::u16string_view ClassName() const override { return u"TZUTFormattedLabel"; }

  void SetOptions(uint8_t options);
  uint8_t Options() const { return options_; }
  void SetBorders(bool borders);
  void SetTransparent(bool transparent);
  void SetWordWrap(bool wordWrap);
  void SetAutoScroll(bool autoScroll) { autoScroll_ = autoScroll; }
  const TZUTTextLayout& Layout() const { return layout_; }

  // The sender's link target; set handled to keep the shell from opening it.
  std::function<void(TZUTFormattedLabel& sender, const std::u16string& link, bool& handled)>
      OnLinkExecute;

  void OnPaint(Canvas& canvas) override;
  bool OnMouseDown(const platform::ui::MouseEvent& event) override;
  void OnMouseUp(const platform::ui::MouseEvent& event) override;
  platform::ui::Cursor CursorAt(Point point) const override;
  void OnScaleChanged() override;
  void OnBoundsChanged() override { Relayout(); }
  void Describe(platform::ui::AccessibleNode& node) const override;

protected:
  void OnCaptionChanged() override;

private:
  Rect TextRect() const;
  void Relayout();
  int LinkAt(Point point) const;

  std::unique_ptr<TZUTStyleFormattedLabel> style_;
  TZUTTextLayout layout_;
  uint8_t options_ = floAutoDetectEmails | floAutoDetectURLs;
  bool borders_ = true;
  bool transparent_ = false;
  bool wordWrap_ = true;
  bool autoScroll_ = true;
  int pressedLink_ = -1;
};

} // namespace zut::ui
