// Colours of the skin resources: 32-bit ARGB values (alpha in the high byte), the null colour
// that means "no colour", the default marker that tells a control to use the system colour,
// and the two text forms: the identifier of the stored form ("claWhite", "xFF2A2A2A") and the
// display text ("None", "Default", "FF2A2A2A").
#pragma once

#include "platform/ui/color.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The UI layer's colour: ARGB with straight alpha.
using TAlphaColor = platform::ui::Color;

// No colour at all: fully transparent black.
inline constexpr TAlphaColor claNull = platform::ui::ColorNone;
// Not a colour a skin would ever store (fully transparent, so it would draw nothing), which
// lets it stand for "use the system's colour for this part".
inline constexpr TAlphaColor claDefault = 0x00FFFFFF;

inline constexpr TAlphaColor claBlack = 0xFF000000;
inline constexpr TAlphaColor claWhite = 0xFFFFFFFF;

namespace zut::skin {

// "cla" and a standard colour name (letters compared ignoring ASCII case, as identifiers of
// the stored form are), or "x" and exactly eight hexadecimal digits AARRGGBB. Nothing for
// any other text.
std::optional<TAlphaColor> ColorFromIdent(std::u16string_view ident);
// The name of a standard colour when the value has one, else "x" and eight digits.
std::u16string ColorToIdent(TAlphaColor color);
// "None", "Default" or the eight digits AARRGGBB.
std::u16string ColorToDisplayText(TAlphaColor color);

} // namespace zut::skin
