// Mouse and keyboard input as the window procedure hands it to the form, and the cursors.
#pragma once

#include "platform/ui/geometry.h"

#include <cstdint>

namespace platform::ui {

enum KeyModifier : uint8_t {
  ModShift = 0x01,
  ModControl = 0x02,
  ModAlt = 0x04,
};

// Virtual-key codes as Windows numbers them; letters and digits are their upper-case ASCII codes.
enum : uint16_t {
  VkBack = 0x08,
  VkTab = 0x09,
  VkReturn = 0x0D,
  VkShift = 0x10,
  VkControl = 0x11,
  VkMenu = 0x12, // Alt
  VkEscape = 0x1B,
  VkSpace = 0x20,
  VkPrior = 0x21,
  VkNext = 0x22,
  VkEnd = 0x23,
  VkHome = 0x24,
  VkLeft = 0x25,
  VkUp = 0x26,
  VkRight = 0x27,
  VkDown = 0x28,
  VkDelete = 0x2E,
  VkF4 = 0x73,
};

enum class MouseButton { None, Left, Right, Middle };

struct MouseEvent {
  enum class Kind { Move, Down, Up, DoubleClick, Wheel, Leave };
  Kind kind = Kind::Move;
  Point position; // client coordinates, device pixels
  MouseButton button = MouseButton::None;
  uint8_t modifiers = 0;
  int wheelDelta = 0; // multiples of 120 per notch, positive away from the user
};

struct KeyEvent {
  enum class Kind { Down, Up };
  Kind kind = Kind::Down;
  uint16_t virtualKey = 0;
  uint8_t modifiers = 0;
  bool repeat = false;
};

enum class Cursor { Arrow, Hand, IBeam, Wait };

} // namespace platform::ui
