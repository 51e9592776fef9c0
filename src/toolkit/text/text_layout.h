// TZUTTextLayout: imported markup (markup.h) laid out in rows and painted on a canvas, as
// formatted labels show it.
//
// How blocks format the text:
//  - bold, italic, underline and strike-out each count their opening and closing blocks (never
//    below zero) and apply while the count is above zero;
//  - text colour, background colour and size each keep a stack whose entries remember the kind
//    of block that pushed them; a closing block removes the topmost entry of its own kind, and
//    the topmost entry is in force (a colour tag whose value was no colour leaves the colour
//    below it in force). The bottom of the size stack is the base font; a factor multiplies the
//    size in force, points are converted at the layout's PPI;
//  - a hyperlink pushes the link colour onto the text colour stack and underlines;
//  - a background colour fills the cells of text and spaces before the text is drawn.
// Rows: a line break always starts a row; with word wrap, a row also ends before a word (the
// text between spaces and line breaks) that does not fit, and the spaces before it are
// dropped; a word wider than a whole row is split between characters. Items of a row share a
// baseline: the row is as high as its highest ascent plus its deepest descent.
//
// Not synchronised: one thread at a time (the UI thread of the control that owns it).
#pragma once

#include "platform/ui/canvas.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "toolkit/text/markup.h"

#include <optional>
#include <string>
#include <vector>

struct TZUTTextLayoutStyle {
  platform::ui::Font Font; // the base font
  platform::ui::Color TextColor = platform::ui::MakeColor(0, 0, 0);
  platform::ui::Color LinkColor = platform::ui::MakeColor(0, 102, 204);
  int Ppi = platform::ui::DefaultPpi; // for sizes in points
  bool WordWrap = true;
};

class TZUTTextLayout {
public:
  // One piece of a row: a run of text or one space in one format.
  struct TItem {
    platform::ui::Rect Bounds; // the item's cell, relative to the layout's top-left
    int Baseline = 0;          // y of the row's baseline
    std::u16string Text;       // a space item holds its space character
    bool IsSpace = false;
    platform::ui::Font Font;
    platform::ui::Color Color = 0;
    std::optional<platform::ui::Color> Fill;
    int Link = -1; // index into Links(), -1 outside links
  };
  struct TRow {
    platform::ui::Rect Bounds;
    int Baseline = 0;
    std::vector<TItem> Items;
  };

  void SetBlocks(std::vector<TZUTMarkupBlock> blocks);
  const std::vector<TZUTMarkupBlock>& Blocks() const { return blocks_; }

  // Lays the blocks out for rows at most maxWidth wide (word wrap on); measured with measurer.
  void Layout(const TZUTTextLayoutStyle& style, int maxWidth, platform::ui::TextMeasurer& measurer);

  const std::vector<TRow>& Rows() const { return rows_; }
  // Width of the widest row and height of all rows.
  platform::ui::Size Extent() const { return extent_; }
  // The target of each link, in the order the links open.
  const std::vector<std::u16string>& Links() const { return links_; }

  // The link under a point relative to the layout's top-left: its index, -1 for none.
  int LinkAt(platform::ui::Point point) const;

  // Paints at origin: background fills of each row, then its text.
  void Paint(platform::ui::Canvas& canvas, platform::ui::Point origin) const;

private:
  std::vector<TZUTMarkupBlock> blocks_;
  std::vector<TRow> rows_;
  std::vector<std::u16string> links_;
  platform::ui::Size extent_;
};
