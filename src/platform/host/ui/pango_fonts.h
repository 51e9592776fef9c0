// Host backend: fonts through pango and fontconfig. Maps the toolkit's faces onto the fonts
// the machine has, turns the LOGFONT height rule into pango sizes, and lays out one line of
// text for measuring and drawing with the same settings, so that what is measured is what is
// drawn.
//
// Threading: pango's font map is not safe across threads; every function here takes one lock,
// and callers that draw a layout hold a TextLock while they do.
#pragma once

#include "platform/ui/font.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace platform::ui::host {

// Held while a layout made by MakeLineLayout lives.
std::unique_lock<std::recursive_mutex> TextLock();

// The family list pango is asked for: the stand-in for "Segoe UI", or the face with the
// stand-in behind it, so that a face the machine lacks still shows every glyph.
std::string FamilyListFor(std::u16string_view face);

// One line of text (tabs and line breaks as spaces) in the font, with the fixed rendering
// options, for cr (nullptr: the measuring context). The caller unrefs it (g_object_unref).
PangoLayout* MakeLineLayout(cairo_t* cr, const Font& font, std::u16string_view text);

// Byte offsets in the layout's UTF-8 text where each UTF-16 unit's character begins (a
// surrogate pair's second unit repeats the first), plus the end.
std::vector<int> Utf8Offsets(std::u16string_view text);

} // namespace platform::ui::host
