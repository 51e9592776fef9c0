// A canvas that records what is drawn instead of drawing it, with a fixed-width font so that
// geometry can be checked without any real font: every character is `charWidth` wide and a
// line is `lineHeight` high (ascent 80 %).
#pragma once

#include "platform/ui/canvas.h"

#include <string>
#include <vector>

namespace test_support {

struct DrawCall {
  enum class Kind { FillRect, FrameRect, FocusRect, Line, Image, Text, Clip };
  Kind kind;
  platform::ui::Rect rect; // in surface coordinates (origin applied); the line's end points
  platform::ui::Color color = 0;
  std::u16string text;     // Text
  platform::ui::Font font; // Text
  int width = 0;           // FrameRect thickness, line width
  uint8_t opacity = 255;   // Image
  platform::ui::Rect clip; // the clip in force (surface coordinates), empty for none
};

class RecordingCanvas : public platform::ui::Canvas {
public:
  explicit RecordingCanvas(int ppi = 96, int charWidth = 7, int lineHeight = 15)
      : ppi_(ppi), charWidth_(charWidth), lineHeight_(lineHeight) {}

  std::vector<DrawCall> calls;

  int Ppi() const override { return ppi_; }
  void FillRect(const platform::ui::Rect& r, platform::ui::Color c) override {
    Add(DrawCall::Kind::FillRect, r, c);
  }
  void FrameRect(const platform::ui::Rect& r, platform::ui::Color c, int thickness) override {
    Add(DrawCall::Kind::FrameRect, r, c).width = thickness;
  }
  void DrawFocusRect(const platform::ui::Rect& r, platform::ui::Color c) override {
    Add(DrawCall::Kind::FocusRect, r, c);
  }
  void DrawLine(platform::ui::Point from, platform::ui::Point to, platform::ui::Color c,
                int width) override {
    Add(DrawCall::Kind::Line, {from.x, from.y, to.x, to.y}, c).width = width;
  }
  void DrawImage(const platform::ui::Image&, const platform::ui::Rect&,
                 const platform::ui::Rect& dest, uint8_t opacity) override {
    Add(DrawCall::Kind::Image, dest, 0).opacity = opacity;
  }
  void DrawText(std::u16string_view text, const platform::ui::Font& font,
                platform::ui::Point origin, platform::ui::Color c) override {
    auto size = Measure(text);
    DrawCall& call = Add(DrawCall::Kind::Text,
                         {origin.x, origin.y, origin.x + size.width, origin.y + size.height}, c);
    call.text = std::u16string(text);
    call.font = font;
  }
  void IntersectClip(const platform::ui::Rect& r) override {
    auto moved = r.Offset(state_.dx, state_.dy);
    state_.clip = state_.hasClip ? state_.clip.Intersect(moved) : moved;
    state_.hasClip = true;
  }
  void Translate(int dx, int dy) override {
    state_.dx += dx;
    state_.dy += dy;
  }
  void Save() override { saved_.push_back(state_); }
  void Restore() override {
    if (!saved_.empty()) {
      state_ = saved_.back();
      saved_.pop_back();
    }
  }

  platform::ui::Size Measure(std::u16string_view text) const {
    return {int(text.size()) * charWidth_, lineHeight_};
  }
  platform::ui::Size MeasureText(const platform::ui::Font&, std::u16string_view text) override {
    return Measure(text);
  }
  platform::ui::FontMetrics GetFontMetrics(const platform::ui::Font&) override {
    int ascent = lineHeight_ * 4 / 5;
    return {ascent, lineHeight_ - ascent, lineHeight_};
  }
  std::vector<int> MeasureCaretPositions(const platform::ui::Font&,
                                         std::u16string_view text) override {
    std::vector<int> out;
    for (size_t i = 1; i <= text.size(); ++i)
      out.push_back(int(i) * charWidth_);
    return out;
  }
  int SavedDepth() const { return int(saved_.size()); }

  // The texts drawn, in order.
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> out;
    for (auto& c : calls)
      if (c.kind == DrawCall::Kind::Text)
        out.push_back(c.text);
    return out;
  }

private:
  struct State {
    int dx = 0, dy = 0;
    bool hasClip = false;
    platform::ui::Rect clip;
  };
  DrawCall& Add(DrawCall::Kind kind, const platform::ui::Rect& r, platform::ui::Color c) {
    DrawCall call{kind, r.Offset(state_.dx, state_.dy),
                  c,    {},
                  {},   0,
                  255,  state_.hasClip ? state_.clip : platform::ui::Rect{}};
    if (kind == DrawCall::Kind::Line)
      call.rect = {r.left + state_.dx, r.top + state_.dy, r.right + state_.dx,
                   r.bottom + state_.dy};
    calls.push_back(call);
    return calls.back();
  }

  int ppi_;
  int charWidth_;
  int lineHeight_;
  State state_;
  std::vector<State> saved_;
};

} // namespace test_support
