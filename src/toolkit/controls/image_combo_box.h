// A drop-down list whose items show a small picture before their text (the language dialog's
// flags). The closed box shows the selected item; the keys change the selection without opening
// the list (Up, Down, Home, End, PageUp, PageDown), Alt+Down, F4 or a click drop the list down
// in a popup window below the box, where a click or Enter chooses and Escape folds it up.
#pragma once

#include "platform/ui/image.h"
#include "toolkit/controls/control.h"
#include "toolkit/skin/style.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zut::ui {

class TZUTComboPopup;

struct TZUTImageComboItem {
  std::u16string text;
  int imageIndex = -1; // into the combo box's images, -1 for none
  intptr_t data = 0;   // what the owner keeps with the item
};

class TZUTImageComboBox : public TZUTControl {
public:
  TZUTImageComboBox();
  ~TZUTImageComboBox() override;
  std::u16string_view ClassName() const override { return u"TZUTImageComboBox"; }
  bool AcceptsFocus() const override { return true; }

  // Pictures for the items, drawn at ImageSize (16 x 16 at 96 PPI) scaled by PPI.
  int AddImage(platform::ui::Image image);
  void SetImageSize(Size size) { imageSize_ = size; }
  // Inserts before index (appends for -1 or past the end); returns the item's index.
  int InsertItem(int index, TZUTImageComboItem item);
  const std::vector<TZUTImageComboItem>& Items() const { return items_; }
  void Clear();

  int ItemIndex() const { return itemIndex_; }
  // -1 selects nothing. Fires onChange when the selection changes.
  void SetItemIndex(int index);
  bool DroppedDown() const { return popup_ != nullptr; }
  void SetDroppedDown(bool dropped);

  std::function<void()> onChange;

  void OnPaint(Canvas& canvas) override;
  bool OnMouseDown(const platform::ui::MouseEvent& event) override;
  bool OnMouseWheel(const platform::ui::MouseEvent& event) override;
  bool OnKeyDown(const platform::ui::KeyEvent& event) override;
  void OnFocusChanged(bool focused) override;
  void OnMouseEnter() override { Invalidate(); }
  void OnMouseLeave() override { Invalidate(); }
  void OnScaleChanged() override;
  void Describe(platform::ui::AccessibleNode& node) const override;

  // Draws one item (picture and text) into rect: the box and the popup list share it.
  void PaintItem(Canvas& canvas, int index, const Rect& rect, platform::ui::Color text) const;
  int ItemHeight() const;
  TZUTStyleEdit& Style() { return *style_; }

private:
  friend class TZUTComboPopup;
  void ClosePopup(bool choose, int index);

  std::unique_ptr<TZUTStyleEdit> style_;
  std::vector<platform::ui::Image> images_;
  std::vector<TZUTImageComboItem> items_;
  Size imageSize_{16, 16};
  int itemIndex_ = -1;
  std::unique_ptr<TZUTComboPopup> popup_;
};

} // namespace zut::ui
