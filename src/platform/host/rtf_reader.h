// The host's reader of Rich Text Format for its rich-text viewer: what licences and
// summaries use, turned into paragraphs of runs of equally formatted text.
//
// Read: the font table (names, charsets and code pages), the colour table, bold, italic,
// underline (every underline kind as one), font sizes in half-points, text colour, \plain,
// \par and \row (a paragraph ends), \line (U+000B inside the paragraph, as the system control
// keeps it), \tab and \cell (a tab), \'hh bytes and plain 8-bit text decoded in the code page
// of the font in force (or \ansicpg, or the code page given), \uN with its \ucN fallback
// count, the symbols for quotes, dashes, spaces and bullets, \binN data (skipped), and
// hyperlink fields ({\field{\*\fldinst HYPERLINK "target"}{\fldrslt text}}: the text with
// its target).
// Skipped: every "{\*\...}" group and the destinations that are no text of the document
// (style sheet, information, pictures, objects, headers and footers, field instructions,
// footnotes, list tables). Everything else is ignored.
//
// Bad input never fails: reading stops at the end of the bytes or at the group that closes
// the document, and what was read until then is the document. Bytes that do not start with
// "{\rtf" are plain text in the code page given, as the system control takes them.
//
// Host backend only; pure functions, thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::host {

struct RtfCharFormat {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int SizeHalfPoints = 24;
  std::optional<uint32_t> Color; // 0xRRGGBB; empty: the viewer's own text colour
  std::u16string Font;           // empty: the viewer's own font
  std::u16string Link;           // the target when the text is a hyperlink's

  bool operator==(const RtfCharFormat&) const = default;
};

struct RtfRun {
  RtfCharFormat Format;
  std::u16string Text;
};

struct RtfParagraph {
  std::vector<RtfRun> Runs; // none for an empty paragraph
};

struct RtfDocument {
  std::vector<RtfParagraph> Paragraphs;

  // The text as the system control holds it: paragraphs ended by CR except the last.
  std::u16string Text() const;
};

RtfDocument ReadRtf(std::string_view bytes, unsigned ansiCodePage = 1252);

// Plain text given to the viewer: every CR LF, CR or LF ends a paragraph; nothing else is
// interpreted (a backslash followed by "n" stays two characters).
RtfDocument PlainTextDocument(std::u16string_view text);

} // namespace platform::host
