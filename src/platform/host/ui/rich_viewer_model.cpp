// Host backend: the rich viewer's layout, zoom, scrolling and links.
#include "platform/host/ui/rich_viewer_model.h"

#include <algorithm>

namespace platform::ui::host {

void RichViewerModel::SetDocument(RichDocument document) {
  document_ = std::move(document);
  fragments_.clear();
  contentHeight_ = 0;
  scrollY_ = 0;
}

std::u16string RichViewerModel::Text() const {
  std::u16string text;
  for (size_t i = 0; i < document_.paragraphs.size(); ++i) {
    if (i > 0)
      text += u"\r\n";
    for (const auto& run : document_.paragraphs[i].runs)
      text += run.text;
  }
  return text;
}

void RichViewerModel::SetBase(const Font& font, Color text, int ppi) {
  baseFont_ = font;
  baseColor_ = text;
  ppi_ = ppi;
}

bool RichViewerModel::SetZoom(int numerator) {
  if (numerator <= 1 || numerator >= 4096)
    return false;
  zoom_ = numerator;
  return true;
}

Font RichViewerModel::RunFont(const RichRun& run) const {
  Font font = baseFont_;
  if (!run.face.empty())
    font.face = run.face;
  font.style = baseFont_.style | run.style;
  if (!run.link.empty())
    font.style |= FontUnderline;
  // As the system's rich edit control does, sizes (the viewer's own font's too) are laid out at
  // 96 PPI and the zoom alone scales them: the toolkit's viewer sets the zoom from the form's PPI
  // (125 % at 120 PPI), so converting at the window's PPI as well would scale twice.
  if (run.halfPoints > 0)
    font.height = -MulDiv(run.halfPoints, DefaultPpi, 144);
  font.height = MulDiv(font.height, zoom_, 64);
  if (font.height == 0)
    font.height = -1;
  return font;
}

void RichViewerModel::Layout(TextMeasurer& measurer, int width) {
  fragments_.clear();
  int y = 0;
  Font base = RunFont({});
  FontMetrics baseMetrics = measurer.GetFontMetrics(base);
  for (const auto& paragraph : document_.paragraphs) {
    // The fragments of the line being filled; placed vertically once its height is known.
    std::vector<RichFragment> line;
    std::vector<int> ascents;
    int x = 0;
    auto finishLine = [&] {
      int ascent = baseMetrics.ascent, descent = baseMetrics.descent;
      if (!line.empty()) {
        ascent = descent = 0;
        for (size_t i = 0; i < line.size(); ++i) {
          ascent = std::max(ascent, ascents[i]);
          descent = std::max(descent, line[i].box.bottom - ascents[i]);
        }
      }
      for (size_t i = 0; i < line.size(); ++i) {
        RichFragment& f = line[i];
        int top = y + ascent - ascents[i];
        f.box = {f.box.left, top, f.box.right, top + f.box.bottom};
        fragments_.push_back(std::move(f));
      }
      line.clear();
      ascents.clear();
      y += ascent + descent;
      x = 0;
    };
    for (const auto& run : paragraph.runs) {
      Font font = RunFont(run);
      FontMetrics metrics = measurer.GetFontMetrics(font);
      Color color = run.color == ColorNone ? baseColor_ : run.color;
      size_t start = 0;
      while (start < run.text.size()) {
        // A word with the spaces after it: lines break after spaces, as the system's viewer.
        size_t end = run.text.find(u' ', start);
        end = end == std::u16string::npos ? run.text.size() : run.text.find_first_not_of(u' ', end);
        if (end == std::u16string::npos)
          end = run.text.size();
        std::u16string_view word(run.text.data() + start, end - start);
        std::u16string_view ink = word.substr(0, word.find_last_not_of(u' ') + 1);
        int inkWidth = measurer.MeasureText(font, ink).width;
        if (x > 0 && x + inkWidth > width)
          finishLine();
        int wordWidth = measurer.MeasureText(font, word).width;
        // Continue the previous fragment when it has the same format.
        if (!line.empty() && line.back().font == font && line.back().color == color &&
            line.back().link == run.link) {
          line.back().text += word;
          line.back().box.right = x + wordWidth;
        } else {
          line.push_back({std::u16string(word),
                          font,
                          color,
                          {x, 0, x + wordWidth, metrics.ascent + metrics.descent},
                          run.link});
          ascents.push_back(metrics.ascent);
        }
        x += wordWidth;
        start = end;
      }
    }
    finishLine();
  }
  contentHeight_ = y;
}

void RichViewerModel::ScrollBy(int dy, int viewHeight) {
  int maxScroll = std::max(0, contentHeight_ - viewHeight);
  scrollY_ = std::clamp(scrollY_ + dy, 0, maxScroll);
}

const std::u16string* RichViewerModel::LinkAt(Point viewPoint) const {
  Point p{viewPoint.x, viewPoint.y + scrollY_};
  for (const auto& f : fragments_)
    if (!f.link.empty() && f.box.Contains(p))
      return &f.link;
  return nullptr;
}

void RichViewerModel::Paint(Canvas& canvas, Size view, Color background) const {
  CanvasStateSaver saver(canvas);
  canvas.IntersectClip({0, 0, view.width, view.height});
  canvas.FillRect({0, 0, view.width, view.height}, background);
  for (const auto& f : fragments_) {
    Rect box = f.box.Offset(0, -scrollY_);
    if (box.bottom <= 0 || box.top >= view.height)
      continue;
    canvas.DrawText(f.text, f.font, {box.left, box.top}, f.color);
  }
}

} // namespace platform::ui::host
