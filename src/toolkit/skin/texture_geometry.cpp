#include "toolkit/skin/texture_geometry.h"

#include <algorithm>

namespace zut::skin {
namespace {

int32_t Width(const Rect& r) {
  return r.Width();
}
int32_t Height(const Rect& r) {
  return r.Height();
}
int32_t Scale(int32_t value, int ppi, int designPpi) {
  return ppi == designPpi ? value : platform::ui::MulDiv(value, ppi, designPpi);
}

// Two margins that together exceed the room between them shrink in proportion.
void Fit(int32_t& first, int32_t& second, int32_t room) {
  first = std::max(first, 0);
  second = std::max(second, 0);
  const int64_t total = int64_t(first) + second;
  if (total <= room)
    return;
  if (room <= 0) {
    first = second = 0;
    return;
  }
  first = static_cast<int32_t>((int64_t(first) * room + total / 2) / total);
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

Rect FrameRect(const TZUTSkinImage& image, uint32_t frame) {
  const int64_t count = image.FrameCount == 0 ? 1 : image.FrameCount;
  const bool vertical = image.FrameLayout == TZUTSkinFrameLayout::Vertical;
  const int64_t length = vertical ? image.Height() : image.Width();
  const int64_t size = (length - int64_t(image.FrameSpacing) * (count - 1)) / count;
  if (size <= 0 || frame >= count)
    return {};
  const int32_t start = static_cast<int32_t>(int64_t(frame) * (size + image.FrameSpacing));
  const int32_t end = start + static_cast<int32_t>(size);
  return vertical ? Rect{0, start, image.Width(), end} : Rect{start, 0, end, image.Height()};
}

std::vector<TZUTNineSliceCell> NineSliceCells(const TZUTSkinImage& image, const Rect& source,
                                              const Rect& dest, int ppi) {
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
    int32_t left = dest.left + (Width(dest) - w) / 2, top = dest.top + (Height(dest) - h) / 2;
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

  const int32_t sx[4] = {source.left, source.left + s.Left, source.right - s.Right, source.right};
  const int32_t sy[4] = {source.top, source.top + s.Top, source.bottom - s.Bottom, source.bottom};
  const int32_t dx[4] = {dest.left, dest.left + d.Left, dest.right - d.Right, dest.right};
  const int32_t dy[4] = {dest.top, dest.top + d.Top, dest.bottom - d.Bottom, dest.bottom};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const bool centre = row == 1 && col == 1;
      const bool edge = !centre && (row == 1 || col == 1);
      if (centre && image.CenterFill == TZUTSkinFill::None)
        continue;
      Rect src{sx[col], sy[row], sx[col + 1], sy[row + 1]};
      Rect dst{dx[col], dy[row], dx[col + 1], dy[row + 1]};
      if (Width(src) <= 0 || Height(src) <= 0 || Width(dst) <= 0 || Height(dst) <= 0)
        continue;
      bool tiled = centre ? image.CenterFill == TZUTSkinFill::Tile
                          : edge && image.EdgeFill == TZUTSkinFill::Tile;
      cells.push_back({src, dst, tiled});
    }
  return cells;
}

Rect ContentRect(const TZUTSkinImage& image, const Rect& dest, int ppi) {
  const int design = image.DesignPpi;
  const TZUTMargins& m = image.ContentMargins;
  Rect r{dest.left + Scale(m.Left, ppi, design), dest.top + Scale(m.Top, ppi, design),
         dest.right - Scale(m.Right, ppi, design), dest.bottom - Scale(m.Bottom, ppi, design)};
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

} // namespace zut::skin
