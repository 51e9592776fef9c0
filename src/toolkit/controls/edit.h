// The single-line edit: the platform's native edit field inside a skinned frame (border, focused
// border, content colour), with optional buttons at its right end (the "..." of a folder path).
// The buttons are controls of their own, so the keyboard reaches them with Tab and assistive
// technology sees them.
#pragma once

#include "platform/ui/native_controls.h"
#include "toolkit/controls/control.h"
#include "toolkit/skin/style.h"

#include <functional>
#include <memory>
#include <vector>

namespace zut::ui {

class TZUTEdit;

class TZUTEditButton : public TZUTControl {
public:
  explicit TZUTEditButton(TZUTEdit& edit);
  std::u16string_view ClassName() const override { return u"TZUTEditButton"; }
  bool AcceptsFocus() const override { return true; }
  void Click();

  void OnPaint(Canvas& canvas) override;
  bool OnMouseDown(const platform::ui::MouseEvent& event) override;
  void OnMouseMove(const platform::ui::MouseEvent& event) override;
  void OnMouseUp(const platform::ui::MouseEvent& event) override;
  void OnMouseEnter() override { Invalidate(); }
  void OnMouseLeave() override { Invalidate(); }
  bool OnKeyDown(const platform::ui::KeyEvent& event) override;
  void OnFocusChanged(bool) override { Invalidate(); }
  void OnAccessKey() override { Click(); }
  void Describe(platform::ui::AccessibleNode& node) const override;

private:
  TZUTEdit& edit_;
  bool pressed_ = false;
  bool mouseDown_ = false;
};

class TZUTEdit : public TZUTControl {
public:
  TZUTEdit();
  ~TZUTEdit() override;
  std::u16string_view ClassName() const override { return u"TZUTEdit"; }
  bool HasNativeFocus() const override { return true; }
  bool AcceptsFocus() const override { return true; }

  std::u16string Text() const;
  // Replaces the text; onChange fires as for typing.
  void SetText(std::u16string_view text);
  void SetReadOnly(bool readOnly);

  // Appends a button with that caption; its clicks reach onButtonClick with its index.
  TZUTEditButton& AddButton(std::u16string caption);
  std::function<void(int index)> onButtonClick;
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  TZUTEditButton& Button(int index) const { return *buttons_[size_t(index)]; }
  // The buttons' captions from the library's language file, keys "b[i]" of section.
  void LocalizeButtons(std::u16string_view section);
  // After every change of the text.
  std::function<void()> onChange;

  TZUTStyleEdit& Style() { return *style_; }

  void OnPaint(Canvas& canvas) override;
  bool OnMouseDown(const platform::ui::MouseEvent& event) override;
  void OnFocusChanged(bool focused) override;
  void OnAddedToForm(TZUTForm& form) override;
  void OnBoundsChanged() override;
  void OnShowingChanged() override;
  void OnScaleChanged() override;
  void OnSkinChanged() override { ApplyLook(); }
  void Describe(platform::ui::AccessibleNode& node) const override;

protected:
  Rect ClientArea() const override;

private:
  friend class TZUTEditButton;
  void ApplyLook();
  Rect FieldRect() const; // where the native field goes, relative to this control

  std::unique_ptr<TZUTStyleEdit> style_;
  std::unique_ptr<platform::ui::NativeEdit> field_;
  TZUTForm* fieldForm_ = nullptr;
  std::vector<TZUTEditButton*> buttons_;
  std::u16string pendingText_; // the text before the field exists
  bool readOnly_ = false;
};

} // namespace zut::ui
