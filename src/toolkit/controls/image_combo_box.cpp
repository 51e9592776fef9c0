#include "toolkit/controls/image_combo_box.h"

#include "toolkit/controls/control_painter.h"
#include "toolkit/controls/form.h"

#include <algorithm>

namespace zut::ui {

using platform::ui::KeyEvent;
using platform::ui::MouseEvent;

namespace {
// At 96 PPI: padding around an item, the gap between picture and text, the arrow's area, and
// how many items the list shows before it scrolls.
constexpr int kPadding = 4;
constexpr int kImageGap = 6;
constexpr int kArrowWidth = 20;
constexpr int kVisibleItems = 8;
} // namespace

// The drop-down list: a popup form that shows the items and reports the one clicked.
class TZUTComboPopup : public TZUTForm {
public:
  TZUTComboPopup(TZUTImageComboBox& combo, const TFormOptions& options)
      : TZUTForm(options), combo_(combo), hot_(combo.ItemIndex()) {}

  void MoveHot(int index) {
    hot_ = std::clamp(index, 0, int(combo_.Items().size()) - 1);
    first_ = std::clamp(first_, std::max(0, hot_ - kVisibleItems + 1), hot_);
    InvalidateAll();
  }
  int Hot() const { return hot_; }

  void OnMouse(const MouseEvent& event) override {
    int index = first_ + event.position.y / std::max(1, combo_.ItemHeight());
    if (index < 0 || index >= int(combo_.Items().size()))
      return;
    if (event.kind == MouseEvent::Kind::Move && index != hot_) {
      hot_ = index;
      InvalidateAll();
    } else if (event.kind == MouseEvent::Kind::Up &&
               event.button == platform::ui::MouseButton::Left) {
      combo_.ClosePopup(true, index); // destroys this popup: nothing may follow
    } else if (event.kind == MouseEvent::Kind::Wheel) {
      first_ = std::clamp(first_ - event.wheelDelta / 120, 0,
                          std::max(0, int(combo_.Items().size()) - kVisibleItems));
      InvalidateAll();
    }
  }

protected:
  void PaintBackground(Canvas& canvas, const Rect&) override {
    Size client = Window().ClientSize();
    Rect all{0, 0, client.width, client.height};
    TZUTStyleEdit& style = combo_.Style();
    canvas.FillRect(all, SkinColor(style.Colors(TZUTStyleEdit::ColorContent).Value(), 0xFFFFFFFFu));
    platform::ui::Color text =
        SkinColor(style.Colors(TZUTStyleEdit::ColorText).Value(), 0xFF000000u);
    int height = combo_.ItemHeight();
    for (int i = first_; i < int(combo_.Items().size()) && (i - first_) * height < client.height;
         ++i) {
      Rect row = Rect::FromSize(0, (i - first_) * height, client.width, height);
      if (i == hot_)
        canvas.FillRect(
            row, SkinColor(style.Colors(TZUTStyleEdit::ColorBorderFocused).Value(), 0xFF0078D4u) &
                     0x40FFFFFFu);
      combo_.PaintItem(canvas, i, row, text);
    }
    canvas.FrameRect(all, SkinColor(style.Colors(TZUTStyleEdit::ColorBorder).Value(), 0xFF7A7A7Au),
                     1);
  }

private:
  TZUTImageComboBox& combo_;
  int hot_;
  int first_ = 0;
};

TZUTImageComboBox::TZUTImageComboBox() : style_(std::make_unique<TZUTStyleEdit>()) {
  style_->OnChanged = [this] { Invalidate(); };
}

TZUTImageComboBox::~TZUTImageComboBox() {
  popup_.reset();
}

int TZUTImageComboBox::AddImage(platform::ui::Image image) {
  images_.push_back(std::move(image));
  return int(images_.size()) - 1;
}

int TZUTImageComboBox::InsertItem(int index, TZUTImageComboItem item) {
  if (index < 0 || index > int(items_.size()))
    index = int(items_.size());
  items_.insert(items_.begin() + index, std::move(item));
  if (itemIndex_ >= index)
    ++itemIndex_;
  Invalidate();
  return index;
}

void TZUTImageComboBox::Clear() {
  SetDroppedDown(false);
  items_.clear();
  SetItemIndex(-1);
}

void TZUTImageComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= int(items_.size()))
    index = -1;
  if (index == itemIndex_)
    return;
  itemIndex_ = index;
  Invalidate();
  if (onChange)
    onChange();
}

int TZUTImageComboBox::ItemHeight() const {
  platform::ui::Font font = SkinFont(style_->Fonts(0), Ppi());
  int line = Form() ? Form()->Measurer().GetFontMetrics(font).lineHeight
                    : platform::ui::SystemTextMeasurer().GetFontMetrics(font).lineHeight;
  return std::max(line, Scale(imageSize_.height)) + 2 * Scale(kPadding) / 2;
}

void TZUTImageComboBox::PaintItem(Canvas& canvas, int index, const Rect& rect,
                                  platform::ui::Color text) const {
  if (index < 0 || index >= int(items_.size()))
    return;
  const TZUTImageComboItem& item = items_[size_t(index)];
  int x = rect.left + Scale(kPadding);
  int imageWidth = Scale(imageSize_.width), imageHeight = Scale(imageSize_.height);
  if (item.imageIndex >= 0 && item.imageIndex < int(images_.size())) {
    const platform::ui::Image& image = images_[size_t(item.imageIndex)];
    canvas.DrawImage(
        image, {0, 0, image.Width(), image.Height()},
        Rect::FromSize(x, rect.top + (rect.Height() - imageHeight) / 2, imageWidth, imageHeight));
  }
  x += imageWidth + Scale(kImageGap);
  TTextBlockOptions options;
  options.vert = TVertAlign::Center;
  DrawTextBlock(canvas, SkinFont(style_->Fonts(0), canvas.Ppi()), text, item.text,
                {x, rect.top, rect.right - Scale(kPadding), rect.bottom}, options);
}

void TZUTImageComboBox::OnPaint(Canvas& canvas) {
  Rect rect{0, 0, ClientSize().width, ClientSize().height};
  bool enabled = IsEffectivelyEnabled();
  canvas.FillRect(rect, SkinColor(style_
                                      ->Colors(enabled ? TZUTStyleEdit::ColorContent
                                                       : TZUTStyleEdit::ColorContentDisabled)
                                      .Value(),
                                  0xFFFFFFFFu));
  bool active = Focused() || Hovered() || DroppedDown();
  canvas.FrameRect(
      rect,
      SkinColor(
          style_->Colors(active ? TZUTStyleEdit::ColorBorderFocused : TZUTStyleEdit::ColorBorder)
              .Value(),
          0xFF7A7A7Au),
      1);
  platform::ui::Color text = SkinColor(
      style_->Colors(enabled ? TZUTStyleEdit::ColorText : TZUTStyleEdit::ColorTextDisabled).Value(),
      enabled ? 0xFF000000u : 0xFF8A8A8Au);
  Rect itemRect{1, 1, rect.right - Scale(kArrowWidth), rect.bottom - 1};
  PaintItem(canvas, itemIndex_, itemRect, text);
  if (Focused())
    canvas.DrawFocusRect(itemRect.Inflate(-1), text);
  // The drop-down arrow: a small triangle of lines, pointing down.
  int cx = rect.right - Scale(kArrowWidth) / 2, cy = rect.Height() / 2;
  int half = Scale(4);
  for (int i = 0; i <= half; ++i)
    canvas.DrawLine({cx - half + i, cy - half / 2 + i}, {cx + half - i + 1, cy - half / 2 + i},
                    text);
}

void TZUTImageComboBox::SetDroppedDown(bool dropped) {
  if (dropped == DroppedDown())
    return;
  if (!dropped) {
    ClosePopup(false, -1);
    return;
  }
  TZUTForm* form = Form();
  if (form == nullptr || items_.empty())
    return;
  Rect screen = ScreenBounds();
  platform::ui::Point below = form->Window().ClientToScreen({screen.left, screen.bottom});
  int ppi = Ppi();
  int visible = std::min(int(items_.size()), kVisibleItems);
  TFormOptions options;
  options.className = u"TZUTComboPopup";
  options.clientSize = {platform::ui::MulDiv(screen.Width(), 96, ppi),
                        platform::ui::MulDiv(visible * ItemHeight() + 2, 96, ppi)};
  options.closeBox = false;
  options.owner = form->Window().Handle();
  options.popup = true;
  options.screenPosition = below;
  popup_ = std::make_unique<TZUTComboPopup>(*this, options);
  popup_->Show();
  Invalidate();
}

void TZUTImageComboBox::ClosePopup(bool choose, int index) {
  if (!popup_)
    return;
  // The popup may be the caller: it is destroyed after this returns to the message loop's
  // dispatch, never while its own handler runs on.
  std::unique_ptr<TZUTComboPopup> closing = std::move(popup_);
  closing->Hide();
  if (TZUTForm* form = Form())
    form->DeferDelete(std::move(closing));
  if (choose)
    SetItemIndex(index);
  Invalidate();
}

bool TZUTImageComboBox::OnMouseDown(const MouseEvent& event) {
  if (event.button == platform::ui::MouseButton::Left)
    SetDroppedDown(!DroppedDown());
  return false;
}

bool TZUTImageComboBox::OnMouseWheel(const MouseEvent& event) {
  if (items_.empty() || DroppedDown())
    return false;
  SetItemIndex(std::clamp(itemIndex_ - event.wheelDelta / 120, 0, int(items_.size()) - 1));
  return true;
}

bool TZUTImageComboBox::OnKeyDown(const KeyEvent& event) {
  int count = int(items_.size());
  bool alt = (event.modifiers & platform::ui::ModAlt) != 0;
  if ((alt &&
       (event.virtualKey == platform::ui::VkDown || event.virtualKey == platform::ui::VkUp)) ||
      (event.virtualKey == platform::ui::VkF4 && event.modifiers == 0)) {
    SetDroppedDown(!DroppedDown());
    return true;
  }
  if (event.modifiers != 0 || count == 0)
    return false;
  int current = DroppedDown() ? popup_->Hot() : itemIndex_;
  int target = current;
  switch (event.virtualKey) {
  case platform::ui::VkUp:
  case platform::ui::VkLeft:
    target = std::max(0, current - 1);
    break;
  case platform::ui::VkDown:
  case platform::ui::VkRight:
    target = std::min(count - 1, current + 1);
    break;
  case platform::ui::VkHome:
    target = 0;
    break;
  case platform::ui::VkEnd:
    target = count - 1;
    break;
  case platform::ui::VkPrior:
    target = std::max(0, current - kVisibleItems);
    break;
  case platform::ui::VkNext:
    target = std::min(count - 1, current + kVisibleItems);
    break;
  case platform::ui::VkReturn:
    if (!DroppedDown())
      return false; // the form's default button
    ClosePopup(true, popup_->Hot());
    return true;
  case platform::ui::VkEscape:
    if (!DroppedDown())
      return false; // the form's cancel
    ClosePopup(false, -1);
    return true;
  default:
    return false;
  }
  if (DroppedDown())
    popup_->MoveHot(target);
  else
    SetItemIndex(target);
  return true;
}

void TZUTImageComboBox::OnFocusChanged(bool focused) {
  if (!focused)
    SetDroppedDown(false);
  Invalidate();
}

void TZUTImageComboBox::OnScaleChanged() {
  style_->SetTargetPpi(Ppi());
  SetDroppedDown(false);
}

void TZUTImageComboBox::Describe(platform::ui::AccessibleNode& node) const {
  TZUTControl::Describe(node);
  node.role = platform::ui::AccessibleRole::ComboBox;
  node.text = itemIndex_ >= 0 ? items_[size_t(itemIndex_)].text : std::u16string();
  node.items.clear();
  for (const auto& item : items_)
    node.items.push_back(item.text);
  node.selectedIndex = itemIndex_;
  node.expanded = DroppedDown();
  node.defaultAction = DroppedDown() ? u"Collapse" : u"Expand";
}

} // namespace zut::ui
