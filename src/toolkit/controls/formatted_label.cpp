#include "toolkit/controls/formatted_label.h"

#include "toolkit/controls/control_painter.h"
#include "toolkit/controls/form.h"
#include "toolkit/text/hyperlink.h"
#include "toolkit/text/markup.h"

namespace zut::ui {

using platform::ui::MouseEvent;

namespace {
// At 96 PPI: the padding inside the borders.
constexpr int kPadding = 2;
} // namespace

TZUTFormattedLabel::TZUTFormattedLabel() : style_(std::make_unique<TZUTStyleFormattedLabel>()) {
  style_->OnChanged = [this] {
    Relayout();
    Invalidate();
  };
  SetTabStop(false);
}

TZUTFormattedLabel::~TZUTFormattedLabel() = default;

void TZUTFormattedLabel::SetOptions(uint8_t options) {
  options_ = options;
  OnCaptionChanged();
}

void TZUTFormattedLabel::SetBorders(bool borders) {
  borders_ = borders;
  Relayout();
  Invalidate();
}

void TZUTFormattedLabel::SetTransparent(bool transparent) {
  transparent_ = transparent;
  Invalidate();
}

void TZUTFormattedLabel::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  Relayout();
  Invalidate();
}

void TZUTFormattedLabel::OnCaptionChanged() {
  TZUTMarkupImportOptions import;
  import.DetectEmails = (options_ & floAutoDetectEmails) != 0;
  import.DetectURLs = (options_ & floAutoDetectURLs) != 0;
  import.DetectTimeCodes = (options_ & floAutoDetectTimeCodes) != 0;
  layout_.SetBlocks(zut::ImportMarkup(Caption(), import));
  pressedLink_ = -1;
  Relayout();
}

Rect TZUTFormattedLabel::TextRect() const {
  Rect rect{0, 0, ClientSize().width, ClientSize().height};
  return borders_ ? rect.Inflate(-(1 + Scale(kPadding))) : rect;
}

void TZUTFormattedLabel::Relayout() {
  TZUTForm* form = Form();
  if (form == nullptr)
    return;
  bool enabled = IsEffectivelyEnabled();
  TZUTTextLayoutStyle style;
  style.Font = SkinFont(style_->Fonts(0), Ppi());
  style.TextColor = SkinColor(style_->Colors(enabled ? Text : TextDisabled).Value(),
                              enabled ? 0xFF000000u : 0xFF8A8A8Au);
  // A disabled label shows its links in the disabled text colour.
  style.LinkColor =
      enabled ? SkinColor(style_->Colors(TextHyperlink).Value(), 0xFF0066CCu) : style.TextColor;
  style.Ppi = Ppi();
  style.WordWrap = wordWrap_;
  layout_.Layout(style, TextRect().Width(), form->Measurer());
  Invalidate();
}

void TZUTFormattedLabel::OnScaleChanged() {
  style_->SetTargetPpi(Ppi());
  Relayout();
}

void TZUTFormattedLabel::OnPaint(Canvas& canvas) {
  Rect rect{0, 0, ClientSize().width, ClientSize().height};
  if (!transparent_)
    canvas.FillRect(rect, SkinColor(style_->Colors(Background).Value(), 0xFFFFFFFFu));
  if (borders_)
    canvas.FrameRect(rect, SkinColor(style_->Colors(Border1).Value(), 0xFFD1D1D1u), 1);
  Rect text = TextRect();
  platform::ui::CanvasStateSaver saver(canvas);
  canvas.IntersectClip(text);
  layout_.Paint(canvas, {text.left, text.top});
}

int TZUTFormattedLabel::LinkAt(Point point) const {
  Rect text = TextRect();
  return layout_.LinkAt({point.x - text.left, point.y - text.top});
}

bool TZUTFormattedLabel::OnMouseDown(const MouseEvent& event) {
  pressedLink_ = event.button == platform::ui::MouseButton::Left ? LinkAt(event.position) : -1;
  return pressedLink_ >= 0;
}

void TZUTFormattedLabel::OnMouseUp(const MouseEvent& event) {
  int pressed = pressedLink_;
  pressedLink_ = -1;
  if (pressed < 0 || LinkAt(event.position) != pressed)
    return;
  std::u16string target = layout_.Links()[size_t(pressed)];
  bool handled = false;
  if (OnLinkExecute)
    OnLinkExecute(*this, target, handled);
  if (!handled)
    zut::ExecuteHyperlink(target);
}

platform::ui::Cursor TZUTFormattedLabel::CursorAt(Point point) const {
  return LinkAt(point) >= 0 ? platform::ui::Cursor::Hand : platform::ui::Cursor::Arrow;
}

void TZUTFormattedLabel::Describe(platform::ui::AccessibleNode& node) const {
  TZUTControl::Describe(node);
  node.role = platform::ui::AccessibleRole::Text;
  // What a reader hears: the text without the markup.
  std::u16string plain;
  for (const TZUTTextLayout::TRow& row : layout_.Rows()) {
    if (!plain.empty())
      plain.push_back(u'\n');
    for (const TZUTTextLayout::TItem& item : row.Items)
      plain += item.Text;
  }
  node.text = plain;
  if (!layout_.Links().empty())
    node.defaultAction = u"Open link";
}

} // namespace zut::ui
