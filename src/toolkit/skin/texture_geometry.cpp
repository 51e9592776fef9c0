#include "toolkit/skin/texture_geometry.h"

#include "ZUT/Base/scaling.h"

#include <algorithm>

namespace zut::skin {
namespace {

int32_t Width(const TRect& r) {
  return r.Right - r.Left;
}
int32_t Height(const TRect& r) {
  return r.Bottom - r.Top;
}
int32_t Scale(int32_t value, int ppi, int designPpi) {
  return ppi == designPpi ? value : zut::MulDiv(value, ppi, designPpi);
}

// Two margins that together exceed the room between them shrink in proportion.
void Fit(int32_t& first, int32_t& second, int32_t room) {
  first = std::max(first, 0);
  second = std::max(second, 0);
  if (first + second <= room)
    return;
  if (room <= 0) {
    first = second = 0;
    return;
  }
  int32_t total = first + second;
  first = zut::MulDiv(first, room, total);
  second = room - first;
}

} // namespace

int ChooseImage(const std::vector<TZUTSkinImage>& images, int ppi) {
  int best = -1;
  for (size_t i = 0; i < images.size(); ++i) {
    int design = images[i].DesignPpi;
    if (best < 0) {
      best = static_cast<int>(i);
      continue;
    }
    int current = images[static_cast<size_t>(best)].DesignPpi;
    bool fits = design >= ppi, currentFits = current >= ppi;
    if ((fits && (!currentFits || design < current)) || (!fits && !currentFits && design > current))
      best = static_cast<int>(i);
  }
  return best;
}

TRect FrameRect(const TZUTSkinImage& image, uint32_t frame) {
  const int64_t count = image.FrameCount == 0 ? 1 : image.FrameCount;
  const bool vertical = image.FrameLayout == TZUTSkinFrameLayout::Vertical;
  const int64_t length = vertical ? image.Height() : image.Width();
  const int64_t size = (length - int64_t(image.FrameSpacing) * (count - 1)) / count;
  if (size <= 0 || frame >= count)
    return {};
  const int32_t start = static_cast<int32_t>(int64_t(frame) * (size + image.FrameSpacing));
  const int32_t end = start + static_cast<int32_t>(size);
  return vertical ? TRect{0, start, image.Width(), end} : TRect{start, 0, end, image.Height()};
}

std::vector<TZUTNineSliceCell> NineSliceCells(const TZUTSkinImage& image, const TRect& source,
                                              const TRect& dest, int ppi) {
  std::vector<TZUTNineSliceCell> cells;
  if (Width(source) <= 0 || Height(source) <= 0 || Width(dest) <= 0 || Height(dest) <= 0)
    return cells;
  const int design = image.DesignPpi;
  if (image.DrawMode == TZUTSkinDrawMode::Stretched) {
    cells.push_back({source, dest, false});
    return cells;
  }
  if (image.DrawMode == TZUTSkinDrawMode::Centered) {
    int32_t w = Scale(Width(source), ppi, design), h = Scale(Height(source), ppi, design);
    int32_t left = dest.Left + (Width(dest) - w) / 2, top = dest.Top + (Height(dest) - h) / 2;
    cells.push_back({source, {left, top, left + w, top + h}, false});
    return cells;
  }

  // Source margins fit the frame; destination margins are the scaled ones fitted to dest.
  TZUTMargins s = image.StretchMargins;
  Fit(s.Left, s.Right, Width(source));
  Fit(s.Top, s.Bottom, Height(source));
  TZUTMargins d{Scale(s.Left, ppi, design), Scale(s.Top, ppi, design), Scale(s.Right, ppi, design),
                Scale(s.Bottom, ppi, design)};
  Fit(d.Left, d.Right, Width(dest));
  Fit(d.Top, d.Bottom, Height(dest));

  const int32_t sx[4] = {source.Left, source.Left + s.Left, source.Right - s.Right, source.Right};
  const int32_t sy[4] = {source.Top, source.Top + s.Top, source.Bottom - s.Bottom, source.Bottom};
  const int32_t dx[4] = {dest.Left, dest.Left + d.Left, dest.Right - d.Right, dest.Right};
  const int32_t dy[4] = {dest.Top, dest.Top + d.Top, dest.Bottom - d.Bottom, dest.Bottom};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const bool centre = row == 1 && col == 1;
      const bool edge = !centre && (row == 1 || col == 1);
      if (centre && image.CenterFill == TZUTSkinFill::None)
        continue;
      TRect src{sx[col], sy[row], sx[col + 1], sy[row + 1]};
      TRect dst{dx[col], dy[row], dx[col + 1], dy[row + 1]};
      if (Width(src) <= 0 || Height(src) <= 0 || Width(dst) <= 0 || Height(dst) <= 0)
        continue;
      bool tiled = centre ? image.CenterFill == TZUTSkinFill::Tile
                          : edge && image.EdgeFill == TZUTSkinFill::Tile;
      cells.push_back({src, dst, tiled});
    }
  return cells;
}

TRect ContentRect(const TZUTSkinImage& image, const TRect& dest, int ppi) {
  const int design = image.DesignPpi;
  const TZUTMargins& m = image.ContentMargins;
  TRect r{dest.Left + Scale(m.Left, ppi, design), dest.Top + Scale(m.Top, ppi, design),
          dest.Right - Scale(m.Right, ppi, design), dest.Bottom - Scale(m.Bottom, ppi, design)};
  r.Right = std::max(r.Right, r.Left);
  r.Bottom = std::max(r.Bottom, r.Top);
  return r;
}

} // namespace zut::skin
