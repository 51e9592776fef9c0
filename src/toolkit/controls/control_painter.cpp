#include "toolkit/controls/control_painter.h"

#include "toolkit/skin/texture_painter.h"

#include <algorithm>

namespace zut::ui {

using platform::ui::Font;

platform::ui::Color SkinColor(TAlphaColor value, platform::ui::Color fallback) {
  return value == claDefault ? fallback : platform::ui::Color(value);
}

Font SkinFont(const TZUTResourceFont& font, int ppi) {
  Font out;
  out.face = font.Name();
  out.height = platform::ui::ScaleByPpi(font.Height(), ppi);
  out.style = font.Style();
  return out;
}

Font WithPointSize(Font font, int points, int ppi) {
  font.height = platform::ui::FontHeightFromPoints(points, ppi);
  return font;
}

uint32_t ControlSkinState(bool enabled, bool pressed, bool hover, bool focused, bool checked,
                          bool indeterminate) {
  uint32_t state = !enabled  ? ssDisabled
                   : pressed ? ssPressed
                   : hover   ? ssHover
                   : focused ? ssFocused
                             : ssNormal;
  if (indeterminate)
    state |= ssIndeterminate;
  else if (checked)
    state |= ssChecked;
  return state;
}

Size TextureFrameSize(const TZUTResourceTexture& texture, int ppi) {
  const std::vector<TZUTSkinImage>& images = texture.Images();
  int index = zut::skin::ChooseImage(images, ppi);
  if (index < 0)
    return {};
  const TZUTSkinImage& image = images[size_t(index)];
  Rect frame = zut::skin::FrameRect(image, 0);
  int designPpi = image.DesignPpi != 0 ? image.DesignPpi : 96;
  return {platform::ui::MulDiv(frame.Width(), ppi, designPpi),
          platform::ui::MulDiv(frame.Height(), ppi, designPpi)};
}

std::vector<std::u16string> WrapText(platform::ui::TextMeasurer& measurer, const Font& font,
                                     std::u16string_view text, int width) {
  std::vector<std::u16string> lines;
  auto fits = [&](std::u16string_view s) { return measurer.MeasureText(font, s).width <= width; };
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    std::u16string_view paragraph = text.substr(
        start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    if (width <= 0 || fits(paragraph)) {
      lines.emplace_back(paragraph);
    } else {
      std::u16string line;
      size_t pos = 0;
      while (pos < paragraph.size()) {
        size_t wordEnd = paragraph.find(u' ', pos);
        if (wordEnd == std::u16string_view::npos)
          wordEnd = paragraph.size();
        std::u16string_view word = paragraph.substr(pos, wordEnd - pos);
        std::u16string candidate =
            line.empty() ? std::u16string(word) : line + u" " + std::u16string(word);
        if (fits(candidate)) {
          line = std::move(candidate);
        } else {
          if (!line.empty())
            lines.push_back(std::move(line));
          line.clear();
          // A word wider than the line is cut where it stops fitting.
          std::u16string piece;
          for (char16_t c : word) {
            if (!piece.empty() && !fits(piece + c)) {
              lines.push_back(std::move(piece));
              piece.clear();
            }
            piece.push_back(c);
          }
          line = std::move(piece);
        }
        pos = wordEnd + 1;
      }
      lines.push_back(std::move(line));
    }
    if (end == std::u16string_view::npos)
      break;
    start = end + (text.substr(end, 2) == u"\r\n" ? 2 : 1);
  }
  return lines;
}

Size MeasureTextBlock(platform::ui::TextMeasurer& measurer, const Font& font,
                      std::u16string_view text, int width, bool wordWrap) {
  std::vector<std::u16string> lines = WrapText(measurer, font, text, wordWrap ? width : 0);
  int lineHeight = measurer.GetFontMetrics(font).lineHeight;
  int widest = 0;
  for (const auto& line : lines)
    widest = std::max(widest, measurer.MeasureText(font, line).width);
  return {widest, lineHeight * int(lines.size())};
}

void DrawTextBlock(Canvas& canvas, const Font& font, platform::ui::Color color,
                   std::u16string_view text, const Rect& rect, const TTextBlockOptions& options) {
  std::vector<std::u16string> lines =
      WrapText(canvas, font, text, options.wordWrap ? rect.Width() : 0);
  platform::ui::FontMetrics metrics = canvas.GetFontMetrics(font);
  int total = metrics.lineHeight * int(lines.size());
  int y = options.vert == TVertAlign::Top      ? rect.top
          : options.vert == TVertAlign::Bottom ? rect.bottom - total
                                               : rect.top + (rect.Height() - total) / 2;
  platform::ui::CanvasStateSaver saver(canvas);
  canvas.IntersectClip(rect);
  int consumed = 0; // characters of text before the current line, to find the access key
  for (const std::u16string& line : lines) {
    int width = canvas.MeasureText(font, line).width;
    int x = options.horz == THorzAlign::Left    ? rect.left
            : options.horz == THorzAlign::Right ? rect.right - width
                                                : rect.left + (rect.Width() - width) / 2;
    canvas.DrawText(line, font, {x, y}, color);
    int key = options.accessKeyIndex - consumed;
    if (options.accessKeyIndex >= 0 && key >= 0 && key < int(line.size())) {
      int from =
          x + canvas.MeasureText(font, std::u16string_view(line).substr(0, size_t(key))).width;
      int to =
          x + canvas.MeasureText(font, std::u16string_view(line).substr(0, size_t(key) + 1)).width;
      int underline = y + metrics.ascent + std::max(1, metrics.descent / 2);
      canvas.DrawLine({from, underline}, {to, underline}, color, 1);
    }
    consumed += int(line.size()) + 1;
    y += metrics.lineHeight;
  }
}

} // namespace zut::ui
