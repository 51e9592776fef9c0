// Draws skin textures on a canvas: the frame that shows a control's state, cut into its nine
// cells and scaled by the canvas's PPI (see texture_geometry.h for where each cell goes).
//
// Main thread only, like the canvas.
#pragma once

#include "platform/ui/canvas.h"
#include "toolkit/skin/resource.h"
#include "toolkit/skin/texture_geometry.h"

namespace zut::skin {

// Draws `frame` of `image` into dest at `ppi`. Tiled cells repeat their source at its scaled
// size, clipped to the cell. False when the frame is empty (nothing drawn).
bool DrawSkinImageFrame(platform::ui::Canvas& canvas, const TZUTSkinImage& image, uint32_t frame,
                        const Rect& dest, int ppi);

// Draws the texture's frame for `state` (TZUTSkinState values) into dest: the set's image that
// suits the canvas's PPI, scaled to it unless the texture is not Scalable. False when the
// texture has no image (nothing drawn).
bool DrawSkinTexture(platform::ui::Canvas& canvas, const TZUTResourceTexture& texture,
                     uint32_t state, const Rect& dest);

// The content rectangle inside dest for the texture's image at the canvas's PPI; dest itself
// when the texture has no image.
Rect SkinTextureContentRect(const TZUTResourceTexture& texture, const Rect& dest, int ppi);

} // namespace zut::skin
