// The push button: a skin texture per state (normal, hover, pressed, disabled, focused), the
// caption centred with its access key underlined, the focus cue inside. A click is a press and
// release over the button, Space (pressed on down, clicked on up), Enter while focused, or the
// access key. The default button also answers Enter anywhere on its form; a button with a modal
// result ends its modal form with it.
#pragma once

#include "toolkit/controls/control.h"
#include "toolkit/skin/style.h"

#include <memory>

namespace zut::ui {

class TZUTStyleButton : public TZUTStyle {
public:
  enum Color { Text = 0, TextDisabled = 1, TextHover = 2, TextPressed = 3 };
  enum Texture { Button = 0 };
  TZUTStyleButton();
};

class TZUTButton : public TZUTControl {
public:
  TZUTButton();
  ~TZUTButton() override;

  std::u16string_view ClassName() const override { return u"TZUTButton"; }
  bool AcceptsFocus() const override { return true; }

  // Makes this the form's default (Enter) button.
  void SetDefault(bool isDefault);
  bool IsDefault() const;
  // Makes this the form's cancel (Escape) button.
  void SetCancel(bool isCancel);
  void SetModalResult(int result) { modalResult_ = result; }
  int ModalResult() const { return modalResult_; }

  // As a user's click: nothing while disabled or hidden.
  void Click();
  bool Pressed() const { return pressed_; }
  TZUTStyleButton& Style() { return *style_; }

  void OnPaint(Canvas& canvas) override;
  bool OnMouseDown(const platform::ui::MouseEvent& event) override;
  void OnMouseMove(const platform::ui::MouseEvent& event) override;
  void OnMouseUp(const platform::ui::MouseEvent& event) override;
  void OnMouseEnter() override { Invalidate(); }
  void OnMouseLeave() override { Invalidate(); }
  bool OnKeyDown(const platform::ui::KeyEvent& event) override;
  bool OnKeyUp(const platform::ui::KeyEvent& event) override;
  void OnFocusChanged(bool focused) override;
  void OnAccessKey() override { Click(); }
  void OnAddedToForm(TZUTForm& form) override;
  void OnScaleChanged() override;
  void Describe(platform::ui::AccessibleNode& node) const override;

private:
  void SetPressed(bool pressed);

  std::unique_ptr<TZUTStyleButton> style_;
  int modalResult_ = 0;
  bool pressed_ = false;
  bool mouseDown_ = false;
  bool spaceDown_ = false;
  bool wantDefault_ = false;
  bool wantCancel_ = false;
};

} // namespace zut::ui
