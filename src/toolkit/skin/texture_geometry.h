// Where the parts of a skin texture go: which image of a set suits the display, where a frame
// lies in its strip, and the nine cells of a frame drawn into a rectangle with its stretch
// margins scaled by PPI. Pure functions, so that drawing is the same on every canvas.
#pragma once

#include "platform/ui/geometry.h"
#include "toolkit/skin/skin_image.h"

#include <array>
#include <vector>

namespace zut::skin {

using platform::ui::Rect;

// The image drawn for the display's PPI: the smallest design PPI at or above it, else the
// largest (scaling down looks better than scaling up). -1 for an empty set.
int ChooseImage(const std::vector<TZUTSkinImage>& images, int ppi);

// The frame's rectangle in the image's pixels; empty when the strip is too short to hold the
// frames (a damaged layout draws nothing rather than garbage).
Rect FrameRect(const TZUTSkinImage& image, uint32_t frame);

struct TZUTNineSliceCell {
  Rect Source; // in the image's pixels
  Rect Dest;   // in the canvas's pixels
  bool Tiled;  // the source repeats across Dest instead of stretching
};

// The cells that draw `source` (a frame) into `dest` at `ppi`: corners keep their size scaled
// by ppi / the image's design PPI, edges stretch (or tile) along their axis, the centre along
// both (or is left out for a hollow frame). Margins wider than the destination shrink in
// proportion so that opposite corners meet and never overlap. Empty cells are left out. The
// drawing mode decides: nine-slice; the frame centred at its scaled size; or stretched whole.
std::vector<TZUTNineSliceCell> NineSliceCells(const TZUTSkinImage& image, const Rect& source,
                                              const Rect& dest, int ppi);

// The frame's content margins scaled to `ppi`: where a control's content goes inside `dest`.
Rect ContentRect(const TZUTSkinImage& image, const Rect& dest, int ppi);

} // namespace zut::skin
