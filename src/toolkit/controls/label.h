// Labels: text in the skin's label colours, aligned in its rectangle, optionally word-wrapped,
// transparent or on the label background, sized to its text when AutoSize is on. A label with a
// URL is a link: the hand cursor, the link colour, and a click opens it. A label's access key
// moves the focus to its FocusControl.
//
// The validation label adds the skin's warning icon before the text.
#pragma once

#include "toolkit/controls/control.h"
#include "toolkit/controls/control_painter.h"
#include "toolkit/skin/style.h"

#include <functional>
#include <memory>
#include <optional>

namespace zut::ui {

class TZUTLabel : public TZUTControl {
public:
  enum StyleColor { Background = 0, TextHyperlink = 1, TextShadow = 4, Text = 5, TextDisabled = 6 };

  TZUTLabel();
  ~TZUTLabel() override;
  std::u16string_view ClassName() const override { return u"TZUTLabel"; }

  void SetAlignment(THorzAlign alignment);
  void SetLayout(TVertAlign layout);
  void SetWordWrap(bool wordWrap);
  void SetTransparent(bool transparent);
  // The height follows the text (at the current width when wrapping, else the width too).
  void SetAutoSize(bool autoSize);
  // Overrides of the skin font: a colour, a size in points, a style.
  void SetFontColor(platform::ui::Color color);
  void SetFontSize(int points);
  void SetFontStyle(uint8_t style);
  // A link target: the label shows it as a link and opens it when clicked.
  void SetURL(std::u16string url);
  const std::u16string& URL() const { return url_; }
  void SetFocusControl(TZUTControl* control) { focusControl_ = control; }

  // How a link is opened; the default opens it with the shell.
  static void SetLinkOpener(std::function<void(const std::u16string&)> opener);

  platform::ui::Font EffectiveFont() const;
  platform::ui::Color EffectiveTextColor() const;

  void OnPaint(Canvas& canvas) override;
  bool OnMouseDown(const platform::ui::MouseEvent& event) override;
  void OnMouseUp(const platform::ui::MouseEvent& event) override;
  platform::ui::Cursor CursorAt(Point) const override;
  void OnAccessKey() override;
  void OnScaleChanged() override;
  void OnBoundsChanged() override { AdjustSize(); }
  void Describe(platform::ui::AccessibleNode& node) const override;

protected:
  void OnCaptionChanged() override { AdjustSize(); }
  // Space at the left kept free of text (the validation label's icon), in device pixels.
  virtual int TextIndent() const { return 0; }
  void AdjustSize();

  std::unique_ptr<TZUTStyleLabel> style_;

private:
  THorzAlign alignment_ = THorzAlign::Left;
  TVertAlign layout_ = TVertAlign::Top;
  bool wordWrap_ = false;
  bool transparent_ = true;
  bool autoSize_ = false;
  bool adjusting_ = false;
  std::optional<platform::ui::Color> fontColor_;
  std::optional<int> fontSize_;
  std::optional<uint8_t> fontStyle_;
  std::u16string url_;
  TZUTControl* focusControl_ = nullptr;
  bool mouseDown_ = false;
};

// The label icons of the skin: information, warning, error, question.
class TZUTStyleIcons : public TZUTStyle {
public:
  TZUTStyleIcons();
};

class TZUTValidationLabel : public TZUTLabel {
public:
  // The icons of the skin's "Labels.Textures.Icons", in their order.
  enum class TIcon { Information = 0, Warning = 1, Error = 2, Question = 3 };

  TZUTValidationLabel();
  std::u16string_view ClassName() const override { return u"TZUTValidationLabel"; }
  void SetIcon(TIcon icon);
  void OnPaint(Canvas& canvas) override;

protected:
  int TextIndent() const override;

private:
  std::unique_ptr<TZUTStyleIcons> iconStyle_;
  TIcon icon_ = TIcon::Warning;
};

} // namespace zut::ui
