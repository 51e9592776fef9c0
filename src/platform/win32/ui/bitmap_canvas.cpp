// The Windows backend's canvas: premultiplied blending in the pixels, GDI for glyphs.
#include "platform/win32/ui/bitmap_canvas.h"

#include "platform/win32/ui/gdi_font.h"
#include "platform/win32/win_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform::win32 {
namespace {

using ui::Color;
using ui::Rect;

// x / 255 rounded, for x up to 255 * 255.
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// A straight-alpha colour as a premultiplied pixel, its alpha scaled by weight / 255.
inline uint32_t Premultiplied(Color color, uint32_t weight) {
  uint32_t a = Div255(ui::AlphaOf(color) * weight);
  return (a << 24) | (Div255(ui::RedOf(color) * a) << 16) | (Div255(ui::GreenOf(color) * a) << 8) |
         Div255(ui::BlueOf(color) * a);
}

// A premultiplied source over a premultiplied destination.
inline uint32_t Over(uint32_t source, uint32_t destination) {
  uint32_t inverse = 255 - (source >> 24);
  if (inverse == 0)
    return source;
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t s = (source >> shift) & 0xFF;
    uint32_t d = (destination >> shift) & 0xFF;
    result |= std::min<uint32_t>(255, s + Div255(d * inverse)) << shift;
  }
  return result;
}

// Every pixel within `radius` of a line from `from` to `to` (excluded) is set in a mask; one
// blend per pixel afterwards, so that a translucent wide line is even.
struct LineMask {
  Rect box;
  std::vector<uint8_t> coverage;

  LineMask(ui::Point from, ui::Point to, int width) {
    int before = (width - 1) / 2;
    int after = width - 1 - before;
    box = Rect{std::min(from.x, to.x) - before, std::min(from.y, to.y) - before,
               std::max(from.x, to.x) + after + 1, std::max(from.y, to.y) + after + 1};
    coverage.assign(size_t(box.Width()) * box.Height(), 0);
    // Bresenham, stopping before `to` as LineTo does.
    int dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
    int dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    ui::Point p = from;
    while (p != to) {
      Stamp(p, before, width);
      int doubled = 2 * error;
      if (doubled >= dy) {
        error += dy;
        p.x += sx;
      }
      if (doubled <= dx) {
        error += dx;
        p.y += sy;
      }
    }
  }

  void Stamp(ui::Point p, int before, int width) {
    for (int y = p.y - before; y < p.y - before + width; ++y) {
      uint8_t* row = coverage.data() + size_t(y - box.top) * box.Width();
      std::fill(row + (p.x - before - box.left), row + (p.x - before - box.left + width), 255);
    }
  }
};

// The contributions of source pixels to one destination pixel along an axis.
struct Taps {
  int first = 0;
  std::vector<float> weights;
};

// Resampling weights along one axis: a tent filter as wide as one source pixel when enlarging
// (bilinear) and as wide as one destination pixel when reducing (area averaging), so that
// neither direction aliases. Taps stay inside [sourceStart, sourceEnd).
std::vector<Taps> AxisTaps(int sourceStart, int sourceLength, int destLength) {
  std::vector<Taps> taps(static_cast<size_t>(destLength));
  double scale = double(sourceLength) / destLength;
  double support = std::max(1.0, scale);
  for (int d = 0; d < destLength; ++d) {
    double center = (d + 0.5) * scale - 0.5;
    int first = int(std::floor(center - support)) + 1;
    int last = int(std::ceil(center + support)) - 1;
    first = std::max(first, 0);
    last = std::min(last, sourceLength - 1);
    Taps& t = taps[size_t(d)];
    double total = 0;
    for (int s = first; s <= last; ++s) {
      double w = std::max(0.0, 1.0 - std::abs(s - center) / support);
      t.weights.push_back(float(w));
      total += w;
    }
    if (total <= 0) {
      // Outside every tent (a centre beyond the edge): the nearest pixel.
      first = std::clamp(int(std::lround(center)), 0, sourceLength - 1);
      t.weights.assign(1, 1.0f);
      total = 1;
    }
    for (float& w : t.weights)
      w = float(w / total);
    t.first = sourceStart + first;
  }
  return taps;
}

// The bitmap that GDI renders glyphs into, with a DC of its own, kept per thread and grown as
// needed.
struct MaskBitmap {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;

  ~MaskBitmap() {
    if (dc)
      ::DeleteDC(dc); // first, so that the bitmap is no longer selected
    if (bitmap)
      ::DeleteObject(bitmap);
  }
  bool Reserve(int w, int h) {
    if (bitmap && w <= width && h <= height)
      return true;
    if (!dc && !(dc = ::CreateCompatibleDC(nullptr)))
      return false;
    w = std::max(w, width);
    h = std::max(h, height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP fresh = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (!fresh)
      return false;
    ::SelectObject(dc, fresh);
    if (bitmap)
      ::DeleteObject(bitmap);
    bitmap = fresh;
    bits = static_cast<uint32_t*>(memory);
    width = w;
    height = h;
    return true;
  }
};

} // namespace

BitmapCanvas::BitmapCanvas(uint32_t* pixels, int width, int height, int ppi, const Rect* clip)
    : pixels_(pixels), width_(width), height_(height), ppi_(ppi) {
  state_.clip = Rect{0, 0, width, height};
  if (clip)
    state_.clip = state_.clip.Intersect(*clip);
}

Rect BitmapCanvas::Visible(const Rect& rect) const {
  return rect.Offset(state_.origin.x, state_.origin.y).Intersect(state_.clip);
}

void BitmapCanvas::Fill(const Rect& area, Color color) {
  if (area.IsEmpty() || ui::AlphaOf(color) == 0)
    return;
  uint32_t source = Premultiplied(color, 255);
  bool opaque = (source >> 24) == 255;
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t* row = pixels_ + size_t(y) * width_;
    for (int x = area.left; x < area.right; ++x)
      row[x] = opaque ? source : Over(source, row[x]);
  }
}

void BitmapCanvas::FillMasked(const Rect& area, Color color, const uint8_t* coverage) {
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t* row = pixels_ + size_t(y) * width_;
    for (int x = area.left; x < area.right; ++x, ++coverage) {
      if (*coverage)
        row[x] = Over(Premultiplied(color, *coverage), row[x]);
    }
  }
}

void BitmapCanvas::FillRect(const Rect& rect, Color color) {
  Fill(Visible(rect), color);
}

void BitmapCanvas::FrameRect(const Rect& rect, Color color, int thickness) {
  if (rect.IsEmpty() || thickness <= 0)
    return;
  if (2 * thickness >= rect.Width() || 2 * thickness >= rect.Height()) {
    FillRect(rect, color);
    return;
  }
  // Four bands that do not overlap, so that a translucent frame is even.
  FillRect({rect.left, rect.top, rect.right, rect.top + thickness}, color);
  FillRect({rect.left, rect.bottom - thickness, rect.right, rect.bottom}, color);
  FillRect({rect.left, rect.top + thickness, rect.left + thickness, rect.bottom - thickness},
           color);
  FillRect({rect.right - thickness, rect.top + thickness, rect.right, rect.bottom - thickness},
           color);
}

void BitmapCanvas::DrawFocusRect(const Rect& rect, Color color) {
  if (rect.IsEmpty())
    return;
  // Every other pixel of the perimeter, starting at the top-left corner, walking around it so
  // that no pixel is visited twice.
  auto dot = [&](int x, int y) { FillRect(Rect::FromSize(x, y, 1, 1), color); };
  int step = 0;
  for (int x = rect.left; x < rect.right; ++x, ++step)
    if (step % 2 == 0)
      dot(x, rect.top);
  for (int y = rect.top + 1; y < rect.bottom; ++y, ++step)
    if (step % 2 == 0)
      dot(rect.right - 1, y);
  if (rect.Height() > 1)
    for (int x = rect.right - 2; x >= rect.left; --x, ++step)
      if (step % 2 == 0)
        dot(x, rect.bottom - 1);
  if (rect.Width() > 1)
    for (int y = rect.bottom - 2; y > rect.top; --y, ++step)
      if (step % 2 == 0)
        dot(rect.left, y);
}

void BitmapCanvas::DrawLine(ui::Point from, ui::Point to, Color color, int width) {
  if (from == to || width <= 0 || ui::AlphaOf(color) == 0)
    return;
  LineMask mask(from, to, width);
  Rect area = Visible(mask.box);
  if (area.IsEmpty())
    return;
  // The part of the mask that is visible, row by row.
  std::vector<uint8_t> visible(size_t(area.Width()) * area.Height());
  int offsetX = area.left - (mask.box.left + state_.origin.x);
  int offsetY = area.top - (mask.box.top + state_.origin.y);
  for (int y = 0; y < area.Height(); ++y)
    std::memcpy(visible.data() + size_t(y) * area.Width(),
                mask.coverage.data() + size_t(y + offsetY) * mask.box.Width() + offsetX,
                size_t(area.Width()));
  FillMasked(area, color, visible.data());
}

void BitmapCanvas::DrawImage(const ui::Image& image, const Rect& source, const Rect& dest,
                             uint8_t opacity) {
  Rect from = source.Intersect({0, 0, image.Width(), image.Height()});
  if (from.IsEmpty() || dest.IsEmpty() || opacity == 0)
    return;
  Rect area = Visible(dest);
  if (area.IsEmpty())
    return;
  // The destination's own coordinates of the visible part.
  int destLeft = dest.left + state_.origin.x;
  int destTop = dest.top + state_.origin.y;
  const uint32_t* pixels = image.Pixels();
  auto put = [&](int x, int y, uint32_t pixel) {
    if (opacity != 255) {
      uint32_t scaled = 0;
      for (int shift = 0; shift < 32; shift += 8)
        scaled |= Div255(((pixel >> shift) & 0xFF) * opacity) << shift;
      pixel = scaled;
    }
    uint32_t& target = pixels_[size_t(y) * width_ + x];
    target = Over(pixel, target);
  };
  if (from.Width() == dest.Width() && from.Height() == dest.Height()) {
    for (int y = area.top; y < area.bottom; ++y) {
      const uint32_t* row = pixels + size_t(from.top + y - destTop) * image.Width();
      for (int x = area.left; x < area.right; ++x)
        put(x, y, row[from.left + x - destLeft]);
    }
    return;
  }
  std::vector<Taps> columns = AxisTaps(from.left, from.Width(), dest.Width());
  std::vector<Taps> rows = AxisTaps(from.top, from.Height(), dest.Height());
  for (int y = area.top; y < area.bottom; ++y) {
    const Taps& vertical = rows[size_t(y - destTop)];
    for (int x = area.left; x < area.right; ++x) {
      const Taps& horizontal = columns[size_t(x - destLeft)];
      float sum[4] = {0, 0, 0, 0};
      for (size_t j = 0; j < vertical.weights.size(); ++j) {
        const uint32_t* row = pixels + size_t(vertical.first + int(j)) * image.Width();
        for (size_t i = 0; i < horizontal.weights.size(); ++i) {
          uint32_t p = row[horizontal.first + int(i)];
          float w = vertical.weights[j] * horizontal.weights[i];
          for (int c = 0; c < 4; ++c)
            sum[c] += w * float((p >> (8 * c)) & 0xFF);
        }
      }
      uint32_t pixel = 0;
      for (int c = 0; c < 4; ++c)
        pixel |= uint32_t(std::clamp(std::lround(sum[c]), 0L, 255L)) << (8 * c);
      put(x, y, pixel);
    }
  }
}

void BitmapCanvas::DrawText(std::u16string_view text, const ui::Font& font, ui::Point origin,
                            Color color) {
  if (text.empty() || ui::AlphaOf(color) == 0)
    return;
  thread_local MaskBitmap mask;
  if (!mask.Reserve(1, 1))
    return;
  HDC dc = mask.dc;
  ::SelectObject(dc, FontHandle(font));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  std::wstring line = SingleLine(text);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, line.data(), int(line.size()), &extent);
  // Italic glyphs and some letters reach beyond their advance on either side.
  int overhang = metrics.tmHeight / 2 + metrics.tmOverhang;
  Rect cell{origin.x - overhang, origin.y, origin.x + extent.cx + overhang,
            origin.y + metrics.tmHeight};
  Rect area = Visible(cell);
  if (area.IsEmpty())
    return;
  if (!mask.Reserve(area.Width(), area.Height()))
    return;
  // White on black: each pixel's brightness is the glyphs' coverage there.
  for (int y = 0; y < area.Height(); ++y)
    std::memset(mask.bits + size_t(y) * mask.width, 0, size_t(area.Width()) * 4);
  ::SetTextColor(dc, RGB(255, 255, 255));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
  int x = origin.x + state_.origin.x - area.left;
  int y = origin.y + state_.origin.y - area.top;
  RECT bounds{0, 0, area.Width(), area.Height()};
  ::ExtTextOutW(dc, x, y, ETO_CLIPPED, &bounds, line.data(), UINT(line.size()), nullptr);
  ::GdiFlush();
  std::vector<uint8_t> coverage(size_t(area.Width()) * area.Height());
  for (int row = 0; row < area.Height(); ++row) {
    const uint32_t* bits = mask.bits + size_t(row) * mask.width;
    uint8_t* out = coverage.data() + size_t(row) * area.Width();
    for (int column = 0; column < area.Width(); ++column) {
      uint32_t p = bits[column];
      // Greyscale glyphs have equal channels; should the system render subpixel glyphs
      // anyway, their mean is the coverage.
      out[column] = uint8_t((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3);
    }
  }
  FillMasked(area, color, coverage.data());
}

void BitmapCanvas::IntersectClip(const Rect& rect) {
  state_.clip = Visible(rect);
}

void BitmapCanvas::Translate(int dx, int dy) {
  state_.origin.x += dx;
  state_.origin.y += dy;
}

void BitmapCanvas::Save() {
  saved_.push_back(state_);
}

void BitmapCanvas::Restore() {
  // An unmatched Restore is a caller's bug; the state stays as it is rather than leaving
  // the canvas without one.
  if (saved_.empty())
    return;
  state_ = saved_.back();
  saved_.pop_back();
}

} // namespace platform::win32

namespace platform::ui {

std::unique_ptr<Canvas> CreateImageCanvas(Image& target, int ppi) {
  return std::make_unique<win32::BitmapCanvas>(target.Pixels(), target.Width(), target.Height(),
                                               ppi);
}

} // namespace platform::ui
