// Colours: 32-bit ARGB values with straight (not premultiplied) alpha, alpha in the high byte,
// as the skins store them.
#pragma once

#include <cstdint>

namespace platform::ui {

using Color = uint32_t;

// Fully transparent: painting with it draws nothing. The skins call it the null colour.
inline constexpr Color ColorNone = 0;

constexpr Color MakeColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255) {
  return (Color{alpha} << 24) | (Color{red} << 16) | (Color{green} << 8) | Color{blue};
}
constexpr uint8_t AlphaOf(Color c) {
  return uint8_t(c >> 24);
}
constexpr uint8_t RedOf(Color c) {
  return uint8_t(c >> 16);
}
constexpr uint8_t GreenOf(Color c) {
  return uint8_t(c >> 8);
}
constexpr uint8_t BlueOf(Color c) {
  return uint8_t(c);
}
constexpr Color WithAlpha(Color c, uint8_t alpha) {
  return (c & 0x00FFFFFFu) | (Color{alpha} << 24);
}

} // namespace platform::ui
