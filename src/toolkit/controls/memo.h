// Read-only multi-line text in a skinned frame: the memo draws its text itself (word-wrapped,
// scrolled with a skinned vertical scroll bar, the wheel and the keys); the rich viewer shows RTF
// or plain text in the platform's rich-text control inside the same frame, with the zoom that
// follows the form's scale.
#pragma once

#include "platform/ui/native_controls.h"
#include "toolkit/controls/control.h"
#include "toolkit/controls/scroll_bar.h"
#include "toolkit/skin/style.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zut::ui {

class TZUTMemo : public TZUTControl {
public:
  TZUTMemo();
  ~TZUTMemo() override;
  std::u16string_view ClassName() const override { return u"TZUTMemo"; }
  bool AcceptsFocus() const override { return true; }

  virtual void SetText(std::u16string_view text);
  virtual std::u16string Text() const { return text_; }
  void SetWordWrap(bool wordWrap);
  int ScrollPosition() const { return scrollBar_.Position(); }

  void OnPaint(Canvas& canvas) override;
  bool OnMouseDown(const platform::ui::MouseEvent& event) override;
  void OnMouseMove(const platform::ui::MouseEvent& event) override;
  void OnMouseUp(const platform::ui::MouseEvent& event) override;
  bool OnMouseWheel(const platform::ui::MouseEvent& event) override;
  bool OnKeyDown(const platform::ui::KeyEvent& event) override;
  void OnFocusChanged(bool) override { Invalidate(); }
  void OnBoundsChanged() override { Relayout(); }
  void OnScaleChanged() override;
  void Describe(platform::ui::AccessibleNode& node) const override;

protected:
  // Inside the frame.
  Rect InnerRect() const;
  void PaintFrame(Canvas& canvas);
  TZUTStyleEdit& Style() { return *style_; }
  const TZUTStyleEdit& Style() const { return *style_; }

private:
  void Relayout();
  platform::ui::Font TextFont() const;

  std::unique_ptr<TZUTStyleEdit> style_;
  TZUTVerticalScrollBar scrollBar_;
  std::u16string text_;
  std::vector<std::u16string> lines_;
  bool wordWrap_ = true;
  bool scrolling_ = false;
};

class TZUTRichViewer : public TZUTMemo {
public:
  TZUTRichViewer();
  ~TZUTRichViewer() override;
  std::u16string_view ClassName() const override { return u"TZUTRichViewer"; }
  bool HasNativeFocus() const override { return true; }

  // An RTF document; empty data leaves the viewer empty.
  void LoadRtf(std::span<const uint8_t> rtf);
  // Text shown as it is (no markup, backslash sequences included).
  void SetText(std::u16string_view text) override;
  std::u16string Text() const override;

  // Zoom in percent: applied as numerator / 64 when the numerator lies in 2..4095, and only then
  // kept. Rescaling by m/d multiplies it by m/d.
  bool SetZoom(int percent);
  int Zoom() const { return zoom_; }
  // The numerator for a zoom: percent x 0.64 above 100, else percent x 0.63 + 1, rounded to the
  // nearest integer with halves to even.
  static int ZoomNumerator(int percent);

  std::function<void(const std::u16string&)> onLinkClick;

  void OnPaint(Canvas& canvas) override;
  bool OnMouseDown(const platform::ui::MouseEvent& event) override;
  bool OnMouseWheel(const platform::ui::MouseEvent&) override { return false; }
  bool OnKeyDown(const platform::ui::KeyEvent&) override { return false; }
  void OnFocusChanged(bool focused) override;
  void OnAddedToForm(TZUTForm& form) override;
  void OnBoundsChanged() override;
  void OnShowingChanged() override;
  void OnScaleChanged() override;
  void OnSkinChanged() override { ApplyLook(); }

private:
  void ApplyLook();

  std::unique_ptr<platform::ui::NativeRichViewer> viewer_;
  TZUTForm* viewerForm_ = nullptr;
  int zoom_ = 100;
  int zoomPpi_ = 96; // the PPI the zoom was last scaled to
  // What the viewer shows, to hand to a viewer made again for another form.
  std::vector<uint8_t> rtf_;
  std::u16string plain_;
  bool isRtf_ = false;
};

} // namespace zut::ui
