// Points, sizes and rectangles in device pixels, and scaling by pixels per inch.
//
// Every coordinate the UI layer hands out or takes is in device pixels of the window it belongs
// to; sizes that come from design data (skins, layouts) are at 96 PPI and go through ScaleByPpi.
#pragma once

#include <algorithm>
#include <cstdint>

namespace platform::ui {

inline constexpr int DefaultPpi = 96;

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Right and bottom are exclusive, as in a Windows RECT.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  static constexpr Rect FromSize(int x, int y, int width, int height) {
    return {x, y, x + width, y + height};
  }
  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr bool Contains(Point p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  constexpr Point Center() const { return {left + Width() / 2, top + Height() / 2}; }
  constexpr Rect Offset(int dx, int dy) const {
    return {left + dx, top + dy, right + dx, bottom + dy};
  }
  // Grows (positive) or shrinks (negative) every side by d.
  constexpr Rect Inflate(int d) const { return {left - d, top - d, right + d, bottom + d}; }
  constexpr Rect Intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
           std::min(bottom, o.bottom)};
    return r.IsEmpty() ? Rect{} : r;
  }
  constexpr Rect Union(const Rect& o) const {
    if (IsEmpty())
      return o;
    if (o.IsEmpty())
      return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// number * numerator / denominator with a 64-bit intermediate, rounded half away from zero, as
// Windows' MulDiv computes it; -1 when the denominator is 0 (also as MulDiv).
constexpr int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0)
    return -1;
  int64_t product = int64_t{number} * numerator;
  bool negative = (product < 0) != (denominator < 0);
  uint64_t p = product < 0 ? uint64_t(-product) : uint64_t(product);
  uint64_t d = denominator < 0 ? uint64_t(-int64_t{denominator}) : uint64_t(denominator);
  uint64_t q = (p + d / 2) / d;
  return negative ? -int(q) : int(q);
}

// A length designed at 96 PPI, at ppi. Exactly 96 leaves it untouched.
constexpr int ScaleByPpi(int value, int ppi) {
  return ppi == DefaultPpi ? value : MulDiv(value, ppi, DefaultPpi);
}
constexpr Rect ScaleByPpi(const Rect& r, int ppi) {
  return {ScaleByPpi(r.left, ppi), ScaleByPpi(r.top, ppi), ScaleByPpi(r.right, ppi),
          ScaleByPpi(r.bottom, ppi)};
}

} // namespace platform::ui
