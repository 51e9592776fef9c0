// Fonts and text measurement.
//
// A font is described, not opened: face name, height and style. Backends keep what they open in
// a cache keyed by the description. The face "Segoe UI" is what the toolkit asks for; where a
// system lacks it (Linux, a bare Wine prefix) the backend substitutes a face that has the glyphs
// of every language the setup ships, Cyrillic included.
//
// Threading: measurement may be called from any thread.
#pragma once

#include "platform/ui/geometry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

enum FontStyle : uint8_t {
  FontBold = 0x01,
  FontItalic = 0x02,
  FontUnderline = 0x04,
  FontStrikeOut = 0x08,
};

struct Font {
  std::u16string face = u"Segoe UI";
  // Device pixels, with the sign rule of a Windows LOGFONT: negative gives the character height
  // (the em size), positive the cell height (ascent plus descent).
  int height = -12;
  uint8_t style = 0; // FontStyle bits
  friend bool operator==(const Font&, const Font&) = default;
};

struct FontMetrics {
  int ascent = 0;     // baseline below the top of the cell
  int descent = 0;    // below the baseline
  int lineHeight = 0; // distance between the baselines of two lines
};

// Font height in points at ppi, as the skins and language files give sizes: -MulDiv(pt, ppi, 72).
int FontHeightFromPoints(int points, int ppi);

FontMetrics GetFontMetrics(const Font& font);
// The advance of one line of text (no wrapping; tabs and line breaks measured as spaces) and
// the font's cell height.
Size MeasureText(const Font& font, std::u16string_view text);
// The x offset after each character of text (caret positions, hit-testing): size() == text
// size(); a surrogate pair's second unit repeats the first's offset.
std::vector<int> MeasureCaretPositions(const Font& font, std::u16string_view text);

// Measurement as layouts take it, so that tests can put a font-independent measurer in its
// place. The default measures with the backend's fonts (the functions above).
class TextMeasurer {
public:
  virtual ~TextMeasurer() = default;
  virtual Size MeasureText(const Font& font, std::u16string_view text) {
    return platform::ui::MeasureText(font, text);
  }
  virtual FontMetrics GetFontMetrics(const Font& font) {
    return platform::ui::GetFontMetrics(font);
  }
  virtual std::vector<int> MeasureCaretPositions(const Font& font, std::u16string_view text) {
    return platform::ui::MeasureCaretPositions(font, text);
  }
};

// The backend's measurer.
TextMeasurer& SystemTextMeasurer();

} // namespace platform::ui
