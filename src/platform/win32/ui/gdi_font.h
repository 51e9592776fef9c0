// GDI's side of the fonts: one HFONT per font description, made on first use and kept for the
// life of the process, and a memory DC per thread to measure and render text with.
#pragma once

#include "platform/ui/font.h"
#include "platform/win32/win_support.h"

namespace platform::win32 {

// The font for the description, with the face replaced when the system lacks it (see
// gdi_font.cpp). Never null: when even the fallback cannot be made, the stock GUI font.
HFONT FontHandle(const ui::Font& font);

// A memory DC compatible with the screen, owned by the calling thread and deleted when it ends.
// Whatever is selected into it stays selected until the next user of the thread selects its own.
HDC ThreadDC();

// Text as one line: tabs and line breaks become spaces, as the measurement promises.
std::wstring SingleLine(std::u16string_view text);

} // namespace platform::win32
