// Host backend: the native edit and rich viewer.
#include "platform/host/ui/native_controls.h"

#include "platform/host/ui/edit_model.h"
#include "platform/host/ui/rich_viewer_model.h"

#include <algorithm>
#include <stdexcept>

namespace platform::ui::host {
namespace {

constexpr Color SelectionColor = MakeColor(0x00, 0x78, 0xD7);
constexpr Color SelectedTextColor = MakeColor(0xFF, 0xFF, 0xFF);
constexpr Color DisabledTextColor = MakeColor(0x6D, 0x6D, 0x6D);

// What both native controls share: bounds, state, font and colours, focus, and their place in
// the window's list.
template <typename Base> class HostNative : public Base, public NativePart {
public:
  explicit HostNative(NativeHost& window) : window_(&window) { window.AddNative(this); }
  ~HostNative() override {
    if (window_)
      window_->RemoveNative(this);
  }
  HostNative(const HostNative&) = delete;
  HostNative& operator=(const HostNative&) = delete;

  void SetBounds(const Rect& bounds) override {
    Invalidate();
    bounds_ = bounds;
    Changed();
  }
  void SetVisible(bool visible) override {
    visible_ = visible;
    Invalidate();
  }
  void SetEnabled(bool enabled) override {
    enabled_ = enabled;
    Invalidate();
  }
  void SetFont(const Font& font) override {
    font_ = font;
    Changed();
  }
  void SetColors(Color text, Color background) override {
    text_ = text;
    background_ = background;
    Invalidate();
  }
  void Focus() override {
    if (window_ && visible_ && enabled_)
      window_->SetNativeFocus(this);
  }
  bool HasFocus() const override { return window_ && window_->FocusedNative() == this; }

  const Rect& Bounds() const override { return bounds_; }
  bool Visible() const override { return visible_; }
  bool Enabled() const override { return enabled_; }
  void FocusChanged(bool focused) override {
    Invalidate();
    if (this->onFocusChanged)
      this->onFocusChanged(focused);
  }
  void Detach() override { window_ = nullptr; }

protected:
  void Invalidate() {
    if (window_)
      window_->InvalidateNative(bounds_);
  }
  // Something that moves the content changed (size, font).
  virtual void Changed() { Invalidate(); }
  int WindowPpi() const { return window_ ? window_->NativePpi() : DefaultPpi; }
  // A key the control does not take goes to the form.
  void Navigate(const KeyEvent& key) {
    if (this->onNavigationKey)
      this->onNavigationKey(key);
  }

  NativeHost* window_;
  Rect bounds_;
  bool visible_ = true;
  bool enabled_ = true;
  Font font_;
  Color text_ = MakeColor(0, 0, 0);
  Color background_ = MakeColor(0xFF, 0xFF, 0xFF);
};

class HostEdit : public HostNative<NativeEdit> {
public:
  using HostNative::HostNative;

  void SetText(std::u16string_view text) override {
    model_.SetText(text);
    scrollX_ = 0;
    Report();
  }
  std::u16string Text() const override { return model_.Text(); }
  void SetReadOnly(bool readOnly) override { model_.SetReadOnly(readOnly); }
  void SelectAll() override {
    model_.SelectAll();
    Invalidate();
  }

  void Paint(Canvas& canvas) override {
    Size size{bounds_.Width(), bounds_.Height()};
    canvas.FillRect({0, 0, size.width, size.height}, background_);
    const std::u16string& text = model_.Text();
    std::vector<int> positions = canvas.MeasureCaretPositions(font_, text);
    FontMetrics metrics = canvas.GetFontMetrics(font_);
    int caretX = model_.Caret() == 0 ? 0 : positions[model_.Caret() - 1];
    // Keep the caret in view.
    int room = std::max(1, size.width - 2 * Margin - 1);
    if (caretX - scrollX_ > room)
      scrollX_ = caretX - room;
    if (caretX < scrollX_)
      scrollX_ = caretX;
    int top = (size.height - (metrics.ascent + metrics.descent)) / 2;
    int x0 = Margin - scrollX_;
    canvas.IntersectClip({1, 0, size.width - 1, size.height});
    canvas.DrawText(text, font_, {x0, top}, enabled_ ? text_ : DisabledTextColor);
    bool focused = HasFocus();
    if (focused && model_.HasSelection()) {
      auto at = [&](size_t i) { return i == 0 ? 0 : positions[i - 1]; };
      size_t start = model_.SelectionStart(), end = model_.SelectionEnd();
      Rect band{x0 + at(start), top, x0 + at(end), top + metrics.ascent + metrics.descent};
      CanvasStateSaver saver(canvas);
      canvas.FillRect(band, SelectionColor);
      canvas.IntersectClip(band);
      canvas.DrawText(text, font_, {x0, top}, SelectedTextColor);
    }
    if (focused && !model_.ReadOnly())
      canvas.FillRect({x0 + caretX, top, x0 + caretX + 1, top + metrics.ascent + metrics.descent},
                      text_);
  }

  void Mouse(const MouseEvent& event) override {
    if (event.kind == MouseEvent::Kind::Down && event.button == MouseButton::Left) {
      Focus();
      model_.SetCaret(Hit(event.position.x), (event.modifiers & ModShift) != 0);
      dragging_ = true;
      Invalidate();
    } else if (event.kind == MouseEvent::Kind::Move && dragging_) {
      model_.SetCaret(Hit(event.position.x), true);
      Invalidate();
    } else if (event.kind == MouseEvent::Kind::Up) {
      dragging_ = false;
    }
  }
  void Key(const KeyEvent& event) override {
    if (model_.OnKey(event) == EditModel::KeyResult::NotMine) {
      if (event.kind == KeyEvent::Kind::Down)
        Navigate(event);
      return;
    }
    Report();
  }
  void Char(char16_t c) override {
    model_.OnChar(c);
    Report();
  }

private:
  static constexpr int Margin = 2;

  size_t Hit(int x) const {
    std::vector<int> positions = MeasureCaretPositions(font_, model_.Text());
    int textX = x - Margin + scrollX_;
    size_t best = 0;
    int left = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
      // Past the middle of a character, the caret goes after it.
      if (textX >= (left + positions[i] + 1) / 2)
        best = i + 1;
      left = positions[i];
    }
    return best;
  }
  void Report() {
    Invalidate();
    if (model_.TakeChanged() && onChange)
      onChange();
  }

  EditModel model_;
  int scrollX_ = 0;
  bool dragging_ = false;
};

class HostRichViewer : public HostNative<NativeRichViewer> {
public:
  using HostNative::HostNative;

  void LoadRtf(std::span<const uint8_t> rtf) override {
    if (rtf.empty()) {
      SetDocument({});
      return;
    }
    SetDocument(RtfToRichDocument(rtf));
  }
  void SetPlainText(std::u16string_view text) override { SetDocument(PlainTextDocument(text)); }
  bool SetZoom(int numerator) override {
    if (!model_.SetZoom(numerator))
      return false;
    Changed();
    return true;
  }
  std::u16string Text() const override { return model_.Text(); }

  void Paint(Canvas& canvas) override {
    LayOut();
    model_.Paint(canvas, {bounds_.Width(), bounds_.Height()}, background_);
  }
  void Mouse(const MouseEvent& event) override {
    LayOut();
    if (event.kind == MouseEvent::Kind::Down && event.button == MouseButton::Left) {
      Focus();
      pressedLink_ = Link(event.position);
    } else if (event.kind == MouseEvent::Kind::Up && event.button == MouseButton::Left) {
      std::u16string link = Link(event.position);
      // A click is a press and a release on the same link.
      if (!link.empty() && link == pressedLink_ && onLinkClick)
        onLinkClick(link);
      pressedLink_.clear();
    } else if (event.kind == MouseEvent::Kind::Wheel) {
      Scroll(-event.wheelDelta / 120 * 3 * LineHeight());
    }
  }
  void Key(const KeyEvent& event) override {
    if (event.kind != KeyEvent::Kind::Down)
      return;
    LayOut();
    int page = std::max(1, bounds_.Height() - LineHeight());
    switch (event.modifiers & ModAlt ? 0 : event.virtualKey) {
    case VkUp:
      Scroll(-LineHeight());
      break;
    case VkDown:
      Scroll(LineHeight());
      break;
    case VkPrior:
      Scroll(-page);
      break;
    case VkNext:
      Scroll(page);
      break;
    case VkHome:
      Scroll(-model_.ContentHeight());
      break;
    case VkEnd:
      Scroll(model_.ContentHeight());
      break;
    case VkLeft:
    case VkRight:
    case 'A':
      break; // nothing to move sideways; no selection to make
    default:
      Navigate(event);
    }
  }
  void Char(char16_t) override {}

private:
  void SetDocument(RichDocument document) {
    model_.SetDocument(std::move(document));
    Changed();
  }
  void Changed() override {
    laidOut_ = false;
    Invalidate();
  }
  void LayOut() {
    if (laidOut_)
      return;
    model_.SetBase(font_, text_, WindowPpi());
    model_.Layout(SystemTextMeasurer(), std::max(0, bounds_.Width() - 2 * Margin));
    laidOut_ = true;
  }
  int LineHeight() const { return std::max(1, GetFontMetrics(font_).lineHeight); }
  void Scroll(int dy) {
    int before = model_.ScrollY();
    model_.ScrollBy(dy, bounds_.Height());
    if (model_.ScrollY() != before)
      Invalidate();
  }
  std::u16string Link(Point p) const {
    const std::u16string* link = model_.LinkAt({p.x - Margin, p.y});
    return link ? *link : std::u16string();
  }

  static constexpr int Margin = 0;
  RichViewerModel model_;
  bool laidOut_ = false;
  std::u16string pressedLink_;
};

} // namespace

std::unique_ptr<NativeEdit> CreateHostEdit(NativeHost& window) {
  return std::make_unique<HostEdit>(window);
}

std::unique_ptr<NativeRichViewer> CreateHostRichViewer(NativeHost& window) {
  return std::make_unique<HostRichViewer>(window);
}

} // namespace platform::ui::host
