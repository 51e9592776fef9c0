#include "toolkit/controls/memo.h"

#include "toolkit/controls/control_painter.h"
#include "toolkit/controls/form.h"

#include <algorithm>

namespace zut::ui {

using platform::ui::KeyEvent;
using platform::ui::MouseEvent;

namespace {
// At 96 PPI: the frame and the padding around the text.
constexpr int kBorder = 1;
constexpr int kPadding = 4;
} // namespace

// --- TZUTMemo ----------------------------------------------------------------------------------

TZUTMemo::TZUTMemo()
    : style_(std::make_unique<TZUTStyleEdit>()), scrollBar_([this] { Invalidate(); }) {
  style_->OnChanged = [this] { Invalidate(); };
}

TZUTMemo::~TZUTMemo() = default;

void TZUTMemo::SetText(std::u16string_view text) {
  text_ = std::u16string(text);
  scrollBar_.SetPosition(0);
  Relayout();
  Invalidate();
}

void TZUTMemo::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  Relayout();
  Invalidate();
}

Rect TZUTMemo::InnerRect() const {
  return Rect{0, 0, ClientSize().width, ClientSize().height}.Inflate(-Scale(kBorder));
}

platform::ui::Font TZUTMemo::TextFont() const {
  return SkinFont(style_->Fonts(0), Ppi());
}

void TZUTMemo::Relayout() {
  Rect inner = InnerRect();
  Rect bar{inner.right - Scale(TZUTVerticalScrollBar::kWidth), inner.top, inner.right,
           inner.bottom};
  scrollBar_.SetBounds(bar, Ppi());
  TZUTForm* form = Form();
  if (form == nullptr)
    return;
  platform::ui::TextMeasurer& measurer = form->Measurer();
  platform::ui::Font font = TextFont();
  int textWidth = bar.left - inner.left - 2 * Scale(kPadding);
  lines_ = WrapText(measurer, font, text_, wordWrap_ ? textWidth : 0);
  int lineHeight = measurer.GetFontMetrics(font).lineHeight;
  scrollBar_.SetRange(lineHeight * int(lines_.size()) + 2 * Scale(kPadding), inner.Height(),
                      lineHeight);
}

void TZUTMemo::OnScaleChanged() {
  style_->SetTargetPpi(Ppi());
  Relayout();
}

void TZUTMemo::PaintFrame(Canvas& canvas) {
  Rect rect{0, 0, ClientSize().width, ClientSize().height};
  bool enabled = IsEffectivelyEnabled();
  canvas.FillRect(rect, SkinColor(style_
                                      ->Colors(enabled ? TZUTStyleEdit::ColorContent
                                                       : TZUTStyleEdit::ColorContentDisabled)
                                      .Value(),
                                  0xFFFFFFFFu));
  canvas.FrameRect(
      rect,
      SkinColor(
          style_->Colors(Focused() ? TZUTStyleEdit::ColorBorderFocused : TZUTStyleEdit::ColorBorder)
              .Value(),
          0xFF7A7A7Au),
      Scale(kBorder));
}

void TZUTMemo::OnPaint(Canvas& canvas) {
  PaintFrame(canvas);
  bool enabled = IsEffectivelyEnabled();
  Rect inner = InnerRect();
  Rect textArea{inner.left + Scale(kPadding), inner.top + Scale(kPadding),
                scrollBar_.Bounds().left - Scale(kPadding), inner.bottom - Scale(kPadding)};
  platform::ui::Font font = TextFont();
  platform::ui::Color color = SkinColor(
      style_->Colors(enabled ? TZUTStyleEdit::ColorText : TZUTStyleEdit::ColorTextDisabled).Value(),
      enabled ? 0xFF000000u : 0xFF8A8A8Au);
  int lineHeight = canvas.GetFontMetrics(font).lineHeight;
  {
    platform::ui::CanvasStateSaver saver(canvas);
    canvas.IntersectClip(inner);
    int y = textArea.top - scrollBar_.Position();
    for (const std::u16string& line : lines_) {
      if (y + lineHeight > inner.top && y < inner.bottom)
        canvas.DrawText(line, font, {textArea.left, y}, color);
      y += lineHeight;
    }
  }
  scrollBar_.Paint(canvas, enabled);
  if (Focused())
    canvas.DrawFocusRect(
        Rect{inner.left, inner.top, scrollBar_.Bounds().left, inner.bottom}.Inflate(-1), color);
}

bool TZUTMemo::OnMouseDown(const MouseEvent& event) {
  scrolling_ =
      event.button == platform::ui::MouseButton::Left && scrollBar_.MouseDown(event.position);
  return scrolling_;
}

void TZUTMemo::OnMouseMove(const MouseEvent& event) {
  if (scrolling_)
    scrollBar_.MouseMove(event.position);
}

void TZUTMemo::OnMouseUp(const MouseEvent& event) {
  if (scrolling_)
    scrollBar_.MouseUp(event.position);
  scrolling_ = false;
}

bool TZUTMemo::OnMouseWheel(const MouseEvent& event) {
  if (!scrollBar_.Needed())
    return false;
  // Three lines a notch, as the system's default wheel setting scrolls.
  int lineHeight = Form() ? Form()->Measurer().GetFontMetrics(TextFont()).lineHeight : 15;
  scrollBar_.SetPosition(scrollBar_.Position() - event.wheelDelta * 3 * lineHeight / 120);
  return true;
}

bool TZUTMemo::OnKeyDown(const KeyEvent& event) {
  if (event.modifiers != 0)
    return false;
  int lineHeight = Form() ? Form()->Measurer().GetFontMetrics(TextFont()).lineHeight : 15;
  int page = InnerRect().Height();
  int position = scrollBar_.Position();
  switch (event.virtualKey) {
  case platform::ui::VkUp:
    scrollBar_.SetPosition(position - lineHeight);
    return true;
  case platform::ui::VkDown:
    scrollBar_.SetPosition(position + lineHeight);
    return true;
  case platform::ui::VkPrior:
    scrollBar_.SetPosition(position - page);
    return true;
  case platform::ui::VkNext:
    scrollBar_.SetPosition(position + page);
    return true;
  case platform::ui::VkHome:
    scrollBar_.SetPosition(0);
    return true;
  case platform::ui::VkEnd:
    scrollBar_.SetPosition(scrollBar_.MaxPosition());
    return true;
  default:
    return false;
  }
}

void TZUTMemo::Describe(platform::ui::AccessibleNode& node) const {
  TZUTControl::Describe(node);
  node.role = platform::ui::AccessibleRole::Document;
  node.text = Text();
}

// --- TZUTRichViewer ---------------------------------------------------------------------------

TZUTRichViewer::TZUTRichViewer() = default;

TZUTRichViewer::~TZUTRichViewer() {
  viewer_.reset();
}

int TZUTRichViewer::ZoomNumerator(int percent) {
  // percent x 64 / 100 above 100 %, else (percent x 63 + 100) / 100: exact fractions, rounded to
  // the nearest integer with halves to even.
  int64_t numerator = percent > 100 ? int64_t{percent} * 64 : int64_t{percent} * 63 + 100;
  int64_t quotient = numerator / 100, remainder = numerator % 100;
  if (remainder < 0) {
    remainder += 100;
    --quotient;
  }
  if (remainder > 50 || (remainder == 50 && quotient % 2 != 0))
    ++quotient;
  return int(quotient);
}

bool TZUTRichViewer::SetZoom(int percent) {
  int numerator = ZoomNumerator(percent);
  if (numerator <= 1 || numerator >= 4096)
    return false;
  zoom_ = percent;
  if (viewer_)
    viewer_->SetZoom(numerator);
  return true;
}

void TZUTRichViewer::LoadRtf(std::span<const uint8_t> rtf) {
  rtf_.assign(rtf.begin(), rtf.end());
  plain_.clear();
  isRtf_ = true;
  if (viewer_) {
    viewer_->LoadRtf(rtf);
    ApplyLook();
  }
}

void TZUTRichViewer::SetText(std::u16string_view text) {
  plain_ = std::u16string(text);
  rtf_.clear();
  isRtf_ = false;
  if (viewer_) {
    viewer_->SetPlainText(text);
    ApplyLook();
  }
}

std::u16string TZUTRichViewer::Text() const {
  if (viewer_)
    return viewer_->Text();
  return plain_;
}

void TZUTRichViewer::OnAddedToForm(TZUTForm& form) {
  if (viewerForm_ == &form && viewer_)
    return;
  viewer_ = form.Window().CreateRichViewer();
  viewerForm_ = &form;
  if (!viewer_)
    return;
  viewer_->onLinkClick = [this](const std::u16string& target) {
    if (onLinkClick)
      onLinkClick(target);
  };
  viewer_->onFocusChanged = [this](bool focused) {
    if (focused && !Focused())
      SetFocus();
    Invalidate();
  };
  viewer_->onNavigationKey = [this](const KeyEvent& event) {
    if (TZUTForm* f = Form())
      f->OnKey(event);
  };
  if (isRtf_)
    viewer_->LoadRtf(rtf_);
  else
    viewer_->SetPlainText(plain_);
  ApplyLook();
  OnBoundsChanged();
  OnShowingChanged();
}

void TZUTRichViewer::ApplyLook() {
  if (!viewer_)
    return;
  bool enabled = IsEffectivelyEnabled();
  // At 96 PPI: the zoom scales the viewer's text (see SetZoom).
  viewer_->SetFont(SkinFont(Style().Fonts(0), platform::ui::DefaultPpi));
  viewer_->SetColors(
      SkinColor(Style()
                    .Colors(enabled ? TZUTStyleEdit::ColorText : TZUTStyleEdit::ColorTextDisabled)
                    .Value(),
                enabled ? 0xFF000000u : 0xFF8A8A8Au),
      SkinColor(Style().Colors(TZUTStyleEdit::ColorContent).Value(), 0xFFFFFFFFu));
  viewer_->SetZoom(ZoomNumerator(zoom_));
}

void TZUTRichViewer::OnBoundsChanged() {
  if (viewer_) {
    Rect screen = ScreenBounds();
    viewer_->SetBounds(InnerRect().Offset(screen.left, screen.top));
  }
}

void TZUTRichViewer::OnShowingChanged() {
  if (!viewer_)
    return;
  viewer_->SetVisible(IsShowing());
  viewer_->SetEnabled(IsEffectivelyEnabled());
}

void TZUTRichViewer::OnScaleChanged() {
  Style().SetTargetPpi(Ppi());
  int ppi = Ppi();
  if (ppi != zoomPpi_) {
    SetZoom(platform::ui::MulDiv(zoom_, ppi, zoomPpi_));
    zoomPpi_ = ppi;
  }
  ApplyLook();
  OnBoundsChanged();
}

void TZUTRichViewer::OnFocusChanged(bool focused) {
  if (focused && viewer_ && !viewer_->HasFocus())
    viewer_->Focus();
  Invalidate();
}

bool TZUTRichViewer::OnMouseDown(const MouseEvent&) {
  if (viewer_)
    viewer_->Focus();
  return false;
}

void TZUTRichViewer::OnPaint(Canvas& canvas) {
  PaintFrame(canvas);
}

} // namespace zut::ui
