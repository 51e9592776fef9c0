#include "toolkit/controls/control.h"

#include "toolkit/controls/form.h"

#include <algorithm>
#include <atomic>

namespace zut::ui {

namespace {
std::atomic<uint64_t> nextSerial{1};
} // namespace

TZUTControl::TZUTControl() : serial_(nextSerial++) {}

TZUTControl::~TZUTControl() {
  // Children go first, so that a child's destructor still finds its form.
  while (!children_.empty())
    RemoveChild(*children_.back());
}

TZUTControl& TZUTControl::Adopt(std::unique_ptr<TZUTControl> child) {
  TZUTControl& ref = *child;
  if (ref.parent_ != nullptr)
    ref.parent_->Release(ref).release();
  ref.parent_ = this;
  ref.anchorBase_ = {};
  children_.push_back(std::move(child));
  if (TZUTForm* form = Form())
    form->ControlAdded(ref);
  ref.NotifyShowingChanged();
  return ref;
}

std::unique_ptr<TZUTControl> TZUTControl::Release(TZUTControl& child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const auto& c) { return c.get() == &child; });
  if (it == children_.end())
    return nullptr;
  TZUTForm* form = Form();
  if (form != nullptr)
    form->ControlRemoving(child);
  std::unique_ptr<TZUTControl> owned = std::move(*it);
  children_.erase(it);
  owned->parent_ = nullptr;
  owned->NotifyShowingChanged();
  if (form != nullptr)
    form->ControlRemoved();
  return owned;
}

void TZUTControl::RemoveChild(TZUTControl& child) {
  std::unique_ptr<TZUTControl> owned = Release(child);
  Invalidate();
}

TZUTForm* TZUTControl::Form() const {
  const TZUTControl* c = this;
  while (c->parent_ != nullptr)
    c = c->parent_;
  return const_cast<TZUTForm*>(dynamic_cast<const TZUTForm*>(c));
}

TZUTControl* TZUTControl::FindControl(std::u16string_view name) {
  for (auto& child : children_) {
    if (child->name_ == name)
      return child.get();
    if (TZUTControl* found = child->FindControl(name))
      return found;
  }
  return nullptr;
}

void TZUTControl::SetBounds(int left, int top, int width, int height) {
  design_ = Rect::FromSize(left, top, width, height);
  anchorBase_ = {};
  if (parent_ != nullptr)
    parent_->LayoutChildren();
  else
    SetDeviceBounds(
        platform::ui::Rect::FromSize(Scale(left), Scale(top), Scale(width), Scale(height)));
}

void TZUTControl::PlaceAt(const Rect& deviceBounds) {
  int ppi = Ppi();
  auto unscale = [ppi](int v) { return platform::ui::MulDiv(v, platform::ui::DefaultPpi, ppi); };
  design_ = Rect::FromSize(unscale(deviceBounds.left), unscale(deviceBounds.top),
                           unscale(deviceBounds.Width()), unscale(deviceBounds.Height()));
  align_ = TAlign::alNone;
  SetDeviceBounds(deviceBounds);
}

void TZUTControl::SetAlign(TAlign align) {
  align_ = align;
  if (parent_ != nullptr)
    parent_->LayoutChildren();
}

void TZUTControl::SetAnchors(uint8_t anchors) {
  anchors_ = anchors;
  if (parent_ != nullptr)
    parent_->LayoutChildren();
}

void TZUTControl::SetMargins(const TMargins& margins) {
  margins_ = margins;
  if (parent_ != nullptr)
    parent_->LayoutChildren();
}

Rect TZUTControl::ScreenBounds() const {
  Rect r = bounds_;
  for (const TZUTControl* p = parent_; p != nullptr; p = p->parent_)
    r = r.Offset(p->bounds_.left, p->bounds_.top);
  return r;
}

int TZUTControl::Ppi() const {
  TZUTForm* form = Form();
  return form != nullptr ? form->FormPpi() : platform::ui::DefaultPpi;
}

void TZUTControl::SetDeviceBounds(const Rect& bounds) {
  bool moved = bounds != bounds_;
  if (moved)
    Invalidate(); // the old place
  bounds_ = bounds;
  if (moved) {
    Invalidate();
    NotifyMoved();
  }
  LayoutChildren();
}

void TZUTControl::LayoutChildren() {
  Rect area = ClientArea();
  Size designSize{design_.Width(), design_.Height()};
  if (const TZUTForm* form = dynamic_cast<const TZUTForm*>(this))
    designSize = form->DesignClientSize();
  for (auto& owned : children_) {
    TZUTControl& c = *owned;
    const TMargins& m = c.margins_;
    int ml = Scale(m.left), mt = Scale(m.top), mr = Scale(m.right), mb = Scale(m.bottom);
    int w = Scale(c.design_.Width()), h = Scale(c.design_.Height());
    Rect r;
    switch (c.align_) {
    case TAlign::alTop:
      r = {area.left + ml, area.top + mt, area.right - mr, area.top + mt + h};
      if (c.visible_)
        area.top = r.bottom + mb;
      break;
    case TAlign::alBottom:
      r = {area.left + ml, area.bottom - mb - h, area.right - mr, area.bottom - mb};
      if (c.visible_)
        area.bottom = r.top - mt;
      break;
    case TAlign::alLeft:
      r = {area.left + ml, area.top + mt, area.left + ml + w, area.bottom - mb};
      if (c.visible_)
        area.left = r.right + mr;
      break;
    case TAlign::alRight:
      r = {area.right - mr - w, area.top + mt, area.right - mr, area.bottom - mb};
      if (c.visible_)
        area.right = r.left - ml;
      break;
    case TAlign::alClient:
      continue; // after the others, in the space they leave
    case TAlign::alNone: {
      // A right or bottom anchor follows the parent's growth beyond its scaled design size;
      // when the parent is just its design scaled, every control is simply scaled too.
      Rect full = ClientArea();
      int left = Scale(c.design_.left), top = Scale(c.design_.top);
      if (c.anchorBase_.width <= 0 || c.anchorBase_.height <= 0)
        c.anchorBase_ = designSize;
      int growX = full.Width() - Scale(c.anchorBase_.width);
      int growY = full.Height() - Scale(c.anchorBase_.height);
      if ((c.anchors_ & akRight) != 0) {
        if ((c.anchors_ & akLeft) != 0)
          w += growX;
        else
          left += growX;
      } else if ((c.anchors_ & akLeft) == 0) {
        left += growX / 2;
      }
      if ((c.anchors_ & akBottom) != 0) {
        if ((c.anchors_ & akTop) != 0)
          h += growY;
        else
          top += growY;
      } else if ((c.anchors_ & akTop) == 0) {
        top += growY / 2;
      }
      r = Rect::FromSize(full.left + left, full.top + top, std::max(w, 0), std::max(h, 0));
      break;
    }
    }
    c.SetDeviceBounds(r);
  }
  for (auto& owned : children_) {
    TZUTControl& c = *owned;
    if (c.align_ != TAlign::alClient)
      continue;
    const TMargins& m = c.margins_;
    c.SetDeviceBounds({area.left + Scale(m.left), area.top + Scale(m.top),
                       area.right - Scale(m.right), area.bottom - Scale(m.bottom)});
  }
}

void TZUTControl::SetVisible(bool visible) {
  if (visible_ == visible)
    return;
  if (!visible)
    Invalidate();
  visible_ = visible;
  if (visible)
    Invalidate();
  if (parent_ != nullptr && align_ != TAlign::alNone)
    parent_->LayoutChildren();
  NotifyShowingChanged();
}

bool TZUTControl::IsShowing() const {
  for (const TZUTControl* c = this; c != nullptr; c = c->parent_)
    if (!c->visible_)
      return false;
  return Form() != nullptr;
}

void TZUTControl::SetEnabled(bool enabled) {
  if (enabled_ == enabled)
    return;
  enabled_ = enabled;
  Invalidate();
  NotifyShowingChanged();
}

bool TZUTControl::IsEffectivelyEnabled() const {
  for (const TZUTControl* c = this; c != nullptr; c = c->parent_)
    if (!c->enabled_)
      return false;
  return true;
}

void TZUTControl::NotifyShowingChanged() {
  if (TZUTForm* form = Form())
    form->ShowingChanged(*this);
  OnShowingChanged();
  for (auto& child : children_)
    child->NotifyShowingChanged();
}

void TZUTControl::NotifyMoved() {
  // Descendants keep their place in this control but move on the form: native children follow.
  OnBoundsChanged();
  for (auto& child : children_)
    child->NotifyMoved();
}

void TZUTControl::NotifyAddedToForm(TZUTForm& form) {
  OnAddedToForm(form);
  for (auto& child : children_)
    child->NotifyAddedToForm(form);
}

void TZUTControl::NotifyScaleChanged() {
  OnScaleChanged();
  for (auto& child : children_)
    child->NotifyScaleChanged();
}

void TZUTControl::NotifyThemeChanged() {
  OnSkinChanged();
  for (auto& child : children_)
    child->NotifyThemeChanged();
}

void TZUTControl::SetCaption(std::u16string caption) {
  if (caption_ == caption)
    return;
  caption_ = std::move(caption);
  OnCaptionChanged();
  Invalidate();
}

bool TZUTControl::CanFocus() const {
  return AcceptsFocus() && tabStop_ && IsShowing() && IsEffectivelyEnabled();
}

bool TZUTControl::Focused() const {
  TZUTForm* form = Form();
  return form != nullptr && form->FocusedControl() == this;
}

bool TZUTControl::SetFocus() {
  TZUTForm* form = Form();
  return form != nullptr && form->FocusControl(this);
}

void TZUTControl::Invalidate() {
  if (TZUTForm* form = Form())
    form->InvalidateRect(ScreenBounds());
}

void TZUTControl::SetHovered(bool hovered) {
  if (hovered_ == hovered)
    return;
  hovered_ = hovered;
  if (hovered)
    OnMouseEnter();
  else
    OnMouseLeave();
}

void TZUTControl::Describe(platform::ui::AccessibleNode& node) const {
  AccessKeyText caption = CaptionText();
  node.className = std::u16string(ClassName());
  node.role = platform::ui::AccessibleRole::Pane;
  node.text = caption.text;
  node.accessKey = caption.key;
  node.bounds = ScreenBounds();
  node.visible = IsShowing();
  node.enabled = IsEffectivelyEnabled();
  node.focused = Focused();
  node.focusable = AcceptsFocus() && tabStop_;
}

} // namespace zut::ui
