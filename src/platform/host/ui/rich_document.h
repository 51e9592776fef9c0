// Host backend: what the rich viewer shows: paragraphs of runs with their character format.
// The RTF reader fills one; plain text becomes one paragraph per line in the viewer's font.
#pragma once

#include "platform/ui/color.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::ui::host {

struct RichRun {
  std::u16string text;
  uint8_t style = 0;       // FontStyle bits
  int halfPoints = 0;      // the size in half points; 0 is the viewer's font size
  std::u16string face;     // empty is the viewer's face
  Color color = ColorNone; // ColorNone is the viewer's text colour
  std::u16string link;     // the target when the run is a hyperlink
};

struct RichParagraph {
  std::vector<RichRun> runs;
};

struct RichDocument {
  std::vector<RichParagraph> paragraphs;
};

// An RTF document as the viewer shows it (platform/host/rtf_reader.h reads it; bad RTF never
// fails: what was read up to the damage is shown).
RichDocument RtfToRichDocument(std::span<const uint8_t> rtf);

// One paragraph per line (CR LF, CR or LF), every run in the viewer's format.
RichDocument PlainTextDocument(std::u16string_view text);

} // namespace platform::ui::host
