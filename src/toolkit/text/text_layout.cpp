// The text layout: a formatting pass that turns blocks into formatted pieces, then a row
// pass that measures and places them.
#include "toolkit/text/text_layout.h"

#include <algorithm>
#include <cmath>

using platform::ui::Color;
using platform::ui::Font;
using platform::ui::FontMetrics;
using platform::ui::MakeColor;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::TextMeasurer;

namespace {

using Kind = TZUTMarkupBlockKind;

// Sizes beyond this many pixels are taken as this: no label needs them, and a font that large
// only costs memory in the font system.
constexpr double maxFontPixels = 1000;

Color FromRgb(TZUTRgb rgb) {
  return MakeColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

struct ColorEntry {
  Kind kind;
  std::optional<Color> color;
  int link = -1; // the link a hyperlink entry stands for
};

struct SizeEntry {
  Kind kind;
  double height; // a font height with the sign rule of Font::height
};

// Removes the topmost entry pushed by a block of that kind; false when there is none.
template <typename Entry> bool RemoveTopmost(std::vector<Entry>& stack, Kind kind) {
  for (size_t i = stack.size(); i-- > 0;) {
    if (stack[i].kind == kind) {
      stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

struct Format {
  Font font;
  Color color = 0;
  std::optional<Color> fill;
  int link = -1;
};

struct Piece {
  enum class Type { Text, Space, Break } type;
  std::u16string text;
  Format format;
};

// Follows the formatting blocks and gives the format in force.
class Formatter {
public:
  Formatter(const TZUTTextLayoutStyle& style, std::vector<std::u16string>& links)
      : style_(style), links_(links) {}

  void Apply(const TZUTMarkupBlock& block) {
    switch (block.Kind) {
    case Kind::FontStyle: {
      int& count = styleCounts_[static_cast<int>(block.Style)];
      count = block.Include ? count + 1 : std::max(count - 1, 0);
      break;
    }
    case Kind::FontColor:
    case Kind::FillColor: {
      auto& stack = block.Kind == Kind::FontColor ? colors_ : fills_;
      if (block.Include)
        stack.push_back(
            {block.Kind, block.Color ? std::optional(FromRgb(*block.Color)) : std::nullopt});
      else
        RemoveTopmost(stack, block.Kind);
      break;
    }
    case Kind::FontSize:
    case Kind::Big:
    case Kind::Small:
      if (block.Include)
        sizes_.push_back({block.Kind, NewHeight(block)});
      else
        RemoveTopmost(sizes_, block.Kind);
      break;
    case Kind::Hyperlink:
      if (block.Include) {
        links_.push_back(block.Text);
        colors_.push_back({Kind::Hyperlink, style_.LinkColor, int(links_.size()) - 1});
        ++styleCounts_[static_cast<int>(TZUTMarkupFontStyle::Underline)];
      } else if (RemoveTopmost(colors_, Kind::Hyperlink)) {
        int& count = styleCounts_[static_cast<int>(TZUTMarkupFontStyle::Underline)];
        count = std::max(count - 1, 0);
      }
      break;
    default:
      break;
    }
  }

  Format Current() const {
    Format format;
    format.font = style_.Font;
    const double height = sizes_.empty() ? style_.Font.height : sizes_.back().height;
    format.font.height = static_cast<int>(std::lround(height));
    if (format.font.height == 0)
      format.font.height = height < 0 ? -1 : 1;
    static constexpr uint8_t bits[] = {platform::ui::FontBold, platform::ui::FontItalic,
                                       platform::ui::FontUnderline, platform::ui::FontStrikeOut};
    for (int i = 0; i < 4; ++i)
      if (styleCounts_[i] > 0)
        format.font.style |= bits[i];
    format.color = style_.TextColor;
    for (auto it = colors_.rbegin(); it != colors_.rend(); ++it) {
      if (it->color) {
        format.color = *it->color;
        break;
      }
    }
    for (auto it = fills_.rbegin(); it != fills_.rend(); ++it) {
      if (it->color) {
        format.fill = it->color;
        break;
      }
    }
    for (auto it = colors_.rbegin(); it != colors_.rend(); ++it) {
      if (it->kind == Kind::Hyperlink) {
        format.link = it->link;
        break;
      }
    }
    return format;
  }

private:
  const TZUTTextLayoutStyle& style_;
  std::vector<std::u16string>& links_;
  int styleCounts_[4] = {};
  std::vector<ColorEntry> colors_;
  std::vector<ColorEntry> fills_;
  std::vector<SizeEntry> sizes_;

  double NewHeight(const TZUTMarkupBlock& block) const {
    const double current = sizes_.empty() ? style_.Font.height : sizes_.back().height;
    double height;
    if (block.Kind == Kind::FontSize && block.SizeInPoints) {
      const double points = std::min(block.Size, 10000.0);
      height = -points * style_.Ppi / 72.0;
    } else {
      height = current * block.Size;
    }
    const double magnitude = std::clamp(std::abs(height), 1.0, maxFontPixels);
    return height < 0 ? -magnitude : magnitude;
  }
};

// Places measured items in rows.
class RowBuilder {
public:
  RowBuilder(TextMeasurer& measurer, int maxWidth, std::vector<TZUTTextLayout::TRow>& rows)
      : measurer_(measurer), maxWidth_(maxWidth), rows_(rows) {}

  void Space(const Piece& piece) {
    TZUTTextLayout::TItem item = MakeItem(piece, piece.text);
    item.IsSpace = true;
    pendingSpaces_.push_back(std::move(item));
  }

  void Word(const std::vector<const Piece*>& pieces) {
    std::vector<TZUTTextLayout::TItem> items;
    int width = 0;
    for (const Piece* piece : pieces) {
      items.push_back(MakeItem(*piece, piece->text));
      width += items.back().Bounds.Width();
    }
    int spaces = 0;
    for (const auto& space : pendingSpaces_)
      spaces += space.Bounds.Width();
    if (Wraps() && !row_.empty() && x_ + spaces + width > maxWidth_) {
      pendingSpaces_.clear();
      EndRow(nullptr);
    }
    PlaceSpaces();
    if (!Wraps() || x_ + width <= maxWidth_) {
      for (auto& item : items)
        Place(std::move(item));
      return;
    }
    // Wider than what is left of an empty row: split between characters.
    for (auto& item : items)
      Split(std::move(item));
  }

  void Break(const Piece& piece) {
    PlaceSpaces();
    EndRow(&piece.format.font);
  }

  void Finish() {
    PlaceSpaces();
    if (!row_.empty())
      EndRow(nullptr);
  }

private:
  TextMeasurer& measurer_;
  int maxWidth_;
  std::vector<TZUTTextLayout::TRow>& rows_;
  std::vector<TZUTTextLayout::TItem> row_;
  std::vector<TZUTTextLayout::TItem> pendingSpaces_;
  int x_ = 0;
  int y_ = 0;
  std::vector<std::pair<Font, FontMetrics>> metrics_;

  bool Wraps() const { return maxWidth_ > 0; }

  const FontMetrics& Metrics(const Font& font) {
    for (const auto& [f, m] : metrics_)
      if (f == font)
        return m;
    return metrics_.emplace_back(font, measurer_.GetFontMetrics(font)).second;
  }

  // An item with its width; placed (x and y) later.
  TZUTTextLayout::TItem MakeItem(const Piece& piece, std::u16string_view measured) {
    TZUTTextLayout::TItem item;
    item.Text = piece.text;
    item.Font = piece.format.font;
    item.Color = piece.format.color;
    item.Fill = piece.format.fill;
    item.Link = piece.format.link;
    item.Bounds.right = measurer_.MeasureText(item.Font, measured).width;
    return item;
  }

  void Place(TZUTTextLayout::TItem item) {
    const int width = item.Bounds.Width();
    item.Bounds.left = x_;
    item.Bounds.right = x_ + width;
    x_ += width;
    row_.push_back(std::move(item));
  }

  void PlaceSpaces() {
    for (auto& space : pendingSpaces_)
      Place(std::move(space));
    pendingSpaces_.clear();
  }

  void Split(TZUTTextLayout::TItem item) {
    while (!item.Text.empty()) {
      const std::vector<int> carets = measurer_.MeasureCaretPositions(item.Font, item.Text);
      size_t fit = 0;
      while (fit < carets.size() && x_ + carets[fit] <= maxWidth_)
        ++fit;
      // A surrogate pair stays together.
      if (fit > 0 && fit < item.Text.size() && item.Text[fit - 1] >= 0xD800 &&
          item.Text[fit - 1] <= 0xDBFF)
        --fit;
      if (fit == 0 && !row_.empty()) {
        EndRow(nullptr);
        continue;
      }
      if (fit == 0) // not even one character fits a whole row: it gets a row of its own
        fit = item.Text.size() > 1 && item.Text[0] >= 0xD800 && item.Text[0] <= 0xDBFF ? 2 : 1;
      TZUTTextLayout::TItem part = item;
      part.Text = item.Text.substr(0, fit);
      part.Bounds = {0, 0, carets.empty() ? 0 : carets[std::min(fit, carets.size()) - 1], 0};
      Place(std::move(part));
      item.Text.erase(0, fit);
      if (!item.Text.empty()) {
        EndRow(nullptr);
        item.Bounds.right = measurer_.MeasureText(item.Font, item.Text).width;
      }
    }
  }

  // Ends the row; an empty row takes its height from the font in force at its line break.
  void EndRow(const Font* emptyFont) {
    int ascent = 0;
    int descent = 0;
    if (row_.empty() && emptyFont != nullptr) {
      const FontMetrics& m = Metrics(*emptyFont);
      ascent = m.ascent;
      descent = m.descent;
    }
    for (const auto& item : row_) {
      const FontMetrics& m = Metrics(item.Font);
      ascent = std::max(ascent, m.ascent);
      descent = std::max(descent, m.descent);
    }
    TZUTTextLayout::TRow row;
    row.Baseline = y_ + ascent;
    row.Bounds = {0, y_, x_, y_ + ascent + descent};
    for (auto& item : row_) {
      const FontMetrics& m = Metrics(item.Font);
      item.Baseline = row.Baseline;
      item.Bounds.top = row.Baseline - m.ascent;
      item.Bounds.bottom = row.Baseline + m.descent;
    }
    row.Items = std::move(row_);
    rows_.push_back(std::move(row));
    row_.clear();
    y_ += ascent + descent;
    x_ = 0;
  }
};

} // namespace

void TZUTTextLayout::SetBlocks(std::vector<TZUTMarkupBlock> blocks) {
  blocks_ = std::move(blocks);
  rows_.clear();
  links_.clear();
  extent_ = {};
}

void TZUTTextLayout::Layout(const TZUTTextLayoutStyle& style, int maxWidth,
                            TextMeasurer& measurer) {
  rows_.clear();
  links_.clear();
  Formatter formatter(style, links_);
  std::vector<Piece> pieces;
  for (const TZUTMarkupBlock& block : blocks_) {
    switch (block.Kind) {
    case Kind::Text:
      pieces.push_back({Piece::Type::Text, block.Text, formatter.Current()});
      break;
    case Kind::Space:
      // Tabs and NULs take the room of a space.
      pieces.push_back({Piece::Type::Space, u" ", formatter.Current()});
      break;
    case Kind::LineBreak:
      pieces.push_back({Piece::Type::Break, {}, formatter.Current()});
      break;
    default:
      formatter.Apply(block);
      break;
    }
  }

  RowBuilder builder(measurer, style.WordWrap ? maxWidth : 0, rows_);
  std::vector<const Piece*> word;
  auto endWord = [&] {
    if (!word.empty())
      builder.Word(word);
    word.clear();
  };
  for (const Piece& piece : pieces) {
    if (piece.type == Piece::Type::Text) {
      word.push_back(&piece);
      continue;
    }
    endWord();
    if (piece.type == Piece::Type::Space)
      builder.Space(piece);
    else
      builder.Break(piece);
  }
  endWord();
  builder.Finish();

  extent_ = {};
  for (const TRow& row : rows_) {
    extent_.width = std::max(extent_.width, row.Bounds.right);
    extent_.height = row.Bounds.bottom;
  }
}

int TZUTTextLayout::LinkAt(Point point) const {
  for (const TRow& row : rows_) {
    if (point.y < row.Bounds.top || point.y >= row.Bounds.bottom)
      continue;
    for (const TItem& item : row.Items)
      if (item.Link >= 0 && point.x >= item.Bounds.left && point.x < item.Bounds.right)
        return item.Link;
  }
  return -1;
}

void TZUTTextLayout::Paint(platform::ui::Canvas& canvas, Point origin) const {
  for (const TRow& row : rows_) {
    for (const TItem& item : row.Items)
      if (item.Fill)
        canvas.FillRect(item.Bounds.Offset(origin.x, origin.y), *item.Fill);
    for (const TItem& item : row.Items)
      if (!item.IsSpace)
        canvas.DrawText(item.Text, item.Font,
                        {origin.x + item.Bounds.left, origin.y + item.Bounds.top}, item.Color);
  }
}
