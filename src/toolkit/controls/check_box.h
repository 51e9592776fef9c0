// Check boxes and radio boxes: the box drawn from its skin texture by state and check state,
// the caption beside it (its access key underlined, wrapped when asked), the focus cue around the
// caption. A click, Space or the access key toggles a check box and checks a radio box; a radio
// box unchecks the other radio boxes of its parent and group, and the arrow keys move the check
// among them.
#pragma once

#include "toolkit/controls/control.h"
#include "toolkit/skin/style.h"

#include <memory>

namespace zut::ui {

class TZUTStyleCheckBox : public TZUTStyle {
public:
  enum Color { Text = 0, TextDisabled = 1 };
  enum Texture { Box = 0 };
  explicit TZUTStyleCheckBox(std::u16string_view texture);
};

class TZUTCustomCheckControl : public TZUTControl {
public:
  bool AcceptsFocus() const override { return true; }

  bool Checked() const { return checked_; }
  // Changes the check without firing onClick (as assigning Checked in code does).
  void SetChecked(bool checked);
  void SetWordWrap(bool wordWrap);
  bool WordWrap() const { return wordWrap_; }

  void OnPaint(Canvas& canvas) override;
  bool OnMouseDown(const platform::ui::MouseEvent& event) override;
  void OnMouseMove(const platform::ui::MouseEvent& event) override;
  void OnMouseUp(const platform::ui::MouseEvent& event) override;
  void OnMouseEnter() override { Invalidate(); }
  void OnMouseLeave() override { Invalidate(); }
  bool OnKeyDown(const platform::ui::KeyEvent& event) override;
  bool OnKeyUp(const platform::ui::KeyEvent& event) override;
  void OnFocusChanged(bool focused) override;
  void OnAccessKey() override;
  void OnScaleChanged() override;
  void Describe(platform::ui::AccessibleNode& node) const override;

protected:
  explicit TZUTCustomCheckControl(std::u16string_view texture);
  // What a user's click does to the check.
  virtual void Toggle() = 0;
  virtual void CheckedChanged() {}
  void UserClick();

  std::unique_ptr<TZUTStyleCheckBox> style_;

private:
  void SetPressed(bool pressed);

  bool checked_ = false;
  bool wordWrap_ = false;
  bool pressed_ = false;
  bool mouseDown_ = false;
  bool spaceDown_ = false;
};

class TZUTCheckBox : public TZUTCustomCheckControl {
public:
  TZUTCheckBox();
  std::u16string_view ClassName() const override { return u"TZUTCheckBox"; }

protected:
  void Toggle() override { SetChecked(!Checked()); }
};

class TZUTRadioBox : public TZUTCustomCheckControl {
public:
  TZUTRadioBox();
  std::u16string_view ClassName() const override { return u"TZUTRadioBox"; }
  // Radio boxes of one parent with the same group index exclude each other.
  void SetGroupIndex(int group) { group_ = group; }
  int GroupIndex() const { return group_; }
  bool OnKeyDown(const platform::ui::KeyEvent& event) override;
  void Describe(platform::ui::AccessibleNode& node) const override;

protected:
  void Toggle() override { SetChecked(true); }
  void CheckedChanged() override;

private:
  std::vector<TZUTRadioBox*> Group() const;
  int group_ = 0;
};

} // namespace zut::ui
