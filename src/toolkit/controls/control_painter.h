// What every self-drawn control paints with: skin colours and fonts turned into the platform's,
// skin textures drawn by state, and plain text laid out in a rectangle (alignment, word wrap,
// the access key underlined). Controls keep no colours of their own: they ask their style and
// paint through here.
#pragma once

#include "platform/ui/canvas.h"
#include "toolkit/controls/control.h"
#include "toolkit/skin/resource.h"
#include "toolkit/skin/texture_painter.h"

#include <string>
#include <string_view>
#include <vector>

namespace zut::ui {

enum class THorzAlign { Left, Center, Right };
enum class TVertAlign { Top, Center, Bottom };

// A skin colour for painting: the default marker (and the null colour, when fallback is given
// for it) become fallback.
platform::ui::Color SkinColor(TAlphaColor value, platform::ui::Color fallback);
// The font of a skin resource at ppi.
platform::ui::Font SkinFont(const TZUTResourceFont& font, int ppi);
// A font's size in points (as layouts give it) applied to a font at ppi.
platform::ui::Font WithPointSize(platform::ui::Font font, int points, int ppi);

// The frame's size at ppi (what a centred texture such as a check box occupies).
Size TextureFrameSize(const TZUTResourceTexture& texture, int ppi);
// The skin state of a control: disabled wins, then pressed, hover, focused; plus checked.
uint32_t ControlSkinState(bool enabled, bool pressed, bool hover, bool focused, bool checked,
                          bool indeterminate = false);

// Lines of text broken at line breaks and, when width > 0, at spaces so that each fits; a word
// wider than the width gets a line of its own and is cut between characters.
std::vector<std::u16string> WrapText(platform::ui::TextMeasurer& measurer,
                                     const platform::ui::Font& font, std::u16string_view text,
                                     int width);
// The size of text laid out as DrawTextBlock lays it out.
Size MeasureTextBlock(platform::ui::TextMeasurer& measurer, const platform::ui::Font& font,
                      std::u16string_view text, int width, bool wordWrap);

struct TTextBlockOptions {
  THorzAlign horz = THorzAlign::Left;
  TVertAlign vert = TVertAlign::Top;
  bool wordWrap = false;
  // The position of the access key's character in text to underline (-1: none).
  int accessKeyIndex = -1;
};
void DrawTextBlock(Canvas& canvas, const platform::ui::Font& font, platform::ui::Color color,
                   std::u16string_view text, const Rect& rect, const TTextBlockOptions& options);

} // namespace zut::ui
