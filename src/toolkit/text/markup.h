// The markup of formatted labels: square-bracket tags ("[b]", "[color=Red]", "[url=...]"),
// line breaks and automatically detected links, imported into a flat list of blocks that the
// text layout (text_layout.h) draws.
//
// Import never fails: what is not a recognised tag is text. Every block refers to the stretch
// of the source it came from, so a caller can map a block back to what the author wrote.
//
// Detected time codes are words of the form [H:]M:SS[.f]: one or more digits, then one or
// two groups of ":" and exactly two digits (00 to 59), then optionally "." and one to three
// digits of fractions of a second. "1:30", "01:02:03" and "2:05.5" are time codes; their link
// target is "time:" followed by the time in milliseconds ("time:90000", "time:3723000",
// "time:125500"). "1:60", "1:3" and "1:30:" are not.
//
// Thread-safe: the functions keep no state between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which detectors run. The defaults are the importer's; the formatted label turns e-mail
// detection on.
struct TZUTMarkupImportOptions {
  bool DetectEmails = false;
  bool DetectTimeCodes = false;
  bool DetectURLs = true;
  bool BackslashNewLine = true; // the two characters "\" and "n" break the line
  bool ParseTags = true;
};

enum class TZUTMarkupBlockKind {
  Text,      // characters drawn as they are
  Space,     // one white-space character (space, tab, NUL)
  LineBreak, // CR, LF, CR LF or backslash-n
  FontStyle, // a font style on or off
  FontColor, // push or pop a text colour
  FillColor, // push or pop a background colour
  FontSize,  // push or pop a size in points or a factor of the size in force
  Big,       // push or pop the factor 1.1
  Small,     // push or pop the factor 0.9
  Hyperlink, // open or close a link
};

enum class TZUTMarkupFontStyle { Bold, Italic, Underline, StrikeOut };

// A colour as 0xRRGGBB.
using TZUTRgb = uint32_t;

struct TZUTMarkupBlock {
  TZUTMarkupBlockKind Kind = TZUTMarkupBlockKind::Text;
  // The stretch of the source the block stands for.
  size_t Start = 0;
  size_t Length = 0;
  // For the style-like kinds (all but text, space and line break): opening (true) or
  // closing (false).
  bool Include = false;
  // Text: its characters. Hyperlink (opening): the link target.
  std::u16string Text;
  TZUTMarkupFontStyle Style = TZUTMarkupFontStyle::Bold; // FontStyle
  // FontColor and FillColor (opening): the colour; empty when the value was not a colour.
  std::optional<TZUTRgb> Color;
  // FontSize, Big and Small (opening): points when SizeInPoints, else a factor of the size in
  // force.
  double Size = 1.0;
  bool SizeInPoints = false;
};

namespace zut {

std::vector<TZUTMarkupBlock> ImportMarkup(std::u16string_view text,
                                          const TZUTMarkupImportOptions& options = {});

// A tag's colour value: a colour name with or without the "cl" prefix ("Red", "clRed",
// "BtnFace"), else hexadecimal RRGGBB with every character that is no hexadecimal digit
// dropped ("#FF8000"), an odd count of digits filled with a leading "0" and fewer than six
// filled with "0" on the right ("F" is 0x0F0000). Empty for a value with no hexadecimal
// digit or more than six.
std::optional<TZUTRgb> ParseMarkupColor(std::u16string_view value);

// A "SIZE" tag's value: an integer is a size in points, else a decimal number ("1.5") is a
// factor, else the factor is 1.0. A size or factor of zero or below is no size (factor 1.0):
// text cannot be drawn at it.
void ParseMarkupSize(std::u16string_view value, double& size, bool& inPoints);

// Whether the text has the form of a URL: a ":" followed by "//" or by two backslashes.
bool HasUrlForm(std::u16string_view text);

} // namespace zut
