// The base of every self-drawn control: a rectangle in its parent, children it owns, visibility
// and enabling, alignment and anchors, tab order and focus, a caption with an access key, and
// the handlers a control overrides to paint and to take mouse and keyboard input.
//
// Geometry is designed at 96 PPI (`SetBounds`, `SetMargins`) and laid out in device pixels of
// the form's window (`BoundsRect`): every layout recomputes the device rectangles from the design
// values and the form's PPI, so a PPI change never accumulates rounding.
//
// Threading: controls live on the thread of their form (the main thread).
#pragma once

#include "ZUT/Base/access_key.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zut::ui {

using zut::AccessKeyText;
using zut::ParseAccessKey;

using platform::ui::Canvas;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Size;

class TZUTForm;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TAnchor : uint8_t { akLeft = 0x1, akTop = 0x2, akRight = 0x4, akBottom = 0x8 };

struct TMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const TMargins&, const TMargins&) = default;
};

class TZUTControl {
public:
  TZUTControl();
  virtual ~TZUTControl();
  TZUTControl(const TZUTControl&) = delete;
  TZUTControl& operator=(const TZUTControl&) = delete;

  // The toolkit class name ("TZUTButton"): what `setup-host ui dump` shows and what names an
  // unnamed control ("TZUTButton#2").
  virtual std::u16string_view ClassName() const { return u"TZUTControl"; }

  // --- Tree ---------------------------------------------------------------------------------
  // Creates a child owned by this control, appended last in tab order.
  template <class T, class... Args> T& Add(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *child;
    Adopt(std::move(child));
    return ref;
  }
  // Takes ownership of a control made elsewhere (pages made through a class reference).
  TZUTControl& Adopt(std::unique_ptr<TZUTControl> child);
  // Destroys a child and everything under it.
  void RemoveChild(TZUTControl& child);
  // Hands a child (and its subtree) back to the caller, who then owns it.
  std::unique_ptr<TZUTControl> Release(TZUTControl& child);
  TZUTControl* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<TZUTControl>>& Children() const { return children_; }
  // The form the control is on, or null while it is not on one.
  TZUTForm* Form() const;
  // Depth-first search below this control by component name.
  TZUTControl* FindControl(std::u16string_view name);

  // --- Identity -----------------------------------------------------------------------------
  const std::u16string& Name() const { return name_; }
  void SetName(std::u16string name) { name_ = std::move(name); }
  // Creation order in the process; unnamed controls are numbered per class by it.
  uint64_t CreationSerial() const { return serial_; }

  // --- Geometry (design values at 96 PPI, relative to the parent's client area) -------------
  void SetBounds(int left, int top, int width, int height);
  const Rect& DesignBounds() const { return design_; }
  void SetAlign(TAlign align);
  TAlign Align() const { return align_; }
  void SetAnchors(uint8_t anchors);
  uint8_t Anchors() const { return anchors_; }
  // Space kept around an aligned control.
  void SetMargins(const TMargins& margins);
  const TMargins& Margins() const { return margins_; }
  // Device pixels relative to the parent, valid after layout.
  const Rect& BoundsRect() const { return bounds_; }
  // Device pixels relative to the form's client area.
  Rect ScreenBounds() const;
  Size ClientSize() const { return {bounds_.Width(), bounds_.Height()}; }
  // The PPI of the form (96 while not on a form).
  int Ppi() const;
  int Scale(int designValue) const { return platform::ui::ScaleByPpi(designValue, Ppi()); }
  // Places the control at a device rectangle computed by its parent (the wizard's page area);
  // the design bounds follow, unscaled, so that the children's anchors refer to it.
  void PlaceAt(const Rect& deviceBounds);
  // Lays out the children in the client area: aligned ones in creation order, then the others
  // by their scaled design bounds, where a right or bottom anchor keeps the design distance to
  // that edge of this control (both anchors of an axis stretch the child).
  void LayoutChildren();

  // --- State --------------------------------------------------------------------------------
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  // Visible itself and every ancestor up to the form.
  bool IsShowing() const;
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }
  // Enabled itself and every ancestor.
  bool IsEffectivelyEnabled() const;

  // Shown in a popup when the pointer rests on the control.
  void SetHint(std::u16string hint) { hint_ = std::move(hint); }
  const std::u16string& Hint() const { return hint_; }

  void SetCaption(std::u16string caption);
  const std::u16string& Caption() const { return caption_; }
  // The caption without access-key markers, and its key.
  AccessKeyText CaptionText() const { return ParseAccessKey(caption_); }

  // --- Focus --------------------------------------------------------------------------------
  void SetTabStop(bool tabStop) { tabStop_ = tabStop; }
  bool TabStop() const { return tabStop_; }
  // Whether the control takes the keyboard focus at all (buttons, boxes, edits: true).
  virtual bool AcceptsFocus() const { return false; }
  // Whether the keyboard goes to a native control of the platform while this one has the
  // focus (edits, rich viewers); for all others the form's window takes it back.
  virtual bool HasNativeFocus() const { return false; }
  // Focusable now: accepts focus, tab stop, showing and enabled.
  bool CanFocus() const;
  bool Focused() const;
  bool SetFocus();

  // --- Painting and input -------------------------------------------------------------------
  void Invalidate();
  virtual void OnPaint(Canvas& canvas) { (void)canvas; }
  // Mouse positions are local to the control. Returning true from OnMouseDown captures the
  // mouse: moves and the release go to this control until the button is up.
  virtual bool OnMouseDown(const platform::ui::MouseEvent&) { return false; }
  virtual void OnMouseUp(const platform::ui::MouseEvent&) {}
  virtual void OnMouseMove(const platform::ui::MouseEvent&) {}
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  virtual bool OnMouseWheel(const platform::ui::MouseEvent&) { return false; }
  // True when the key was used; unused keys go on to the form's navigation.
  virtual bool OnKeyDown(const platform::ui::KeyEvent&) { return false; }
  virtual bool OnKeyUp(const platform::ui::KeyEvent&) { return false; }
  virtual bool OnCharacter(char16_t) { return false; }
  virtual void OnFocusChanged(bool focused) { (void)focused; }
  // The access key of the caption was pressed (Alt+letter, or the letter alone when the focused
  // control takes no characters): buttons click, boxes toggle, labels focus their partner.
  virtual void OnAccessKey() {}
  virtual platform::ui::Cursor CursorAt(Point) const { return platform::ui::Cursor::Arrow; }
  bool Hovered() const { return hovered_; }

  // The control (or an ancestor) was put on a form.
  virtual void OnAddedToForm(TZUTForm& form) { (void)form; }
  // After a PPI change or a theme change, before the repaint.
  virtual void OnScaleChanged() {}
  virtual void OnSkinChanged() {}
  // The control or an ancestor moved or changed size (device bounds); native children follow
  // here.
  virtual void OnBoundsChanged() {}
  // Visibility or enabling of this control or an ancestor changed.
  virtual void OnShowingChanged() {}

  // --- Accessibility ------------------------------------------------------------------------
  virtual void Describe(platform::ui::AccessibleNode& node) const;

  // Fired by the controls that click (buttons, boxes, labels with a link).
  std::function<void()> onClick;

  // Internal to the form: the mouse entered or left the control.
  void SetHovered(bool hovered);

protected:
  // Children are painted after the parent's OnPaint; a container that paints them itself
  // (scrolling) says false.
  virtual bool PaintsChildrenAutomatically() const { return true; }
  // Device rectangle the children are laid out in, relative to this control.
  virtual Rect ClientArea() const { return {0, 0, bounds_.Width(), bounds_.Height()}; }
  virtual void OnCaptionChanged() {}
  void SetDeviceBounds(const Rect& bounds);

private:
  friend class TZUTForm;
  void NotifyShowingChanged();
  void NotifyAddedToForm(TZUTForm& form);
  void NotifyMoved();
  void NotifyScaleChanged();
  void NotifyThemeChanged();

  TZUTControl* parent_ = nullptr;
  std::vector<std::unique_ptr<TZUTControl>> children_;
  std::u16string name_;
  std::u16string caption_;
  std::u16string hint_;
  uint64_t serial_;
  Rect design_;
  // The parent's design client size when this control was placed: right and bottom anchors keep
  // the control's distance to those edges as the parent grows beyond it. Taken at the first
  // layout in a parent that has a size.
  Size anchorBase_;
  Rect bounds_;
  TAlign align_ = TAlign::alNone;
  uint8_t anchors_ = akLeft | akTop;
  TMargins margins_;
  bool visible_ = true;
  bool enabled_ = true;
  bool tabStop_ = true;
  bool hovered_ = false;
};

} // namespace zut::ui
