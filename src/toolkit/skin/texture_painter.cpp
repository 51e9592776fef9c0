#include "toolkit/skin/texture_painter.h"

#include <algorithm>

namespace zut::skin {

bool DrawSkinImageFrame(platform::ui::Canvas& canvas, const TZUTSkinImage& image, uint32_t frame,
                        const Rect& dest, int ppi) {
  const Rect source = FrameRect(image, frame);
  if (source.IsEmpty() || dest.IsEmpty())
    return false;
  const platform::ui::Image& pixels = image.AsImage();
  for (const TZUTNineSliceCell& cell : NineSliceCells(image, source, dest, ppi)) {
    if (!cell.Tiled) {
      canvas.DrawImage(pixels, cell.Source, cell.Dest, image.Opacity);
      continue;
    }
    // One tile is the source cell at the display's scale; the last ones are cut by the clip.
    const int tileWidth =
        std::max(1, platform::ui::MulDiv(cell.Source.Width(), ppi, image.DesignPpi));
    const int tileHeight =
        std::max(1, platform::ui::MulDiv(cell.Source.Height(), ppi, image.DesignPpi));
    platform::ui::CanvasStateSaver saver(canvas);
    canvas.IntersectClip(cell.Dest);
    for (int y = cell.Dest.top; y < cell.Dest.bottom; y += tileHeight)
      for (int x = cell.Dest.left; x < cell.Dest.right; x += tileWidth)
        canvas.DrawImage(pixels, cell.Source, Rect::FromSize(x, y, tileWidth, tileHeight),
                         image.Opacity);
  }
  return true;
}

namespace {
int DrawingPpi(const TZUTResourceTexture& texture, const TZUTSkinImage& image, int ppi) {
  return texture.Scalable ? ppi : image.DesignPpi;
}
} // namespace

bool DrawSkinTexture(platform::ui::Canvas& canvas, const TZUTResourceTexture& texture,
                     uint32_t state, const Rect& dest) {
  const std::vector<TZUTSkinImage>& images = texture.Images();
  const int index = ChooseImage(images, canvas.Ppi());
  if (index < 0)
    return false;
  const TZUTSkinImage& image = images[static_cast<size_t>(index)];
  return DrawSkinImageFrame(canvas, image, image.FrameForState(state), dest,
                            DrawingPpi(texture, image, canvas.Ppi()));
}

Rect SkinTextureContentRect(const TZUTResourceTexture& texture, const Rect& dest, int ppi) {
  const std::vector<TZUTSkinImage>& images = texture.Images();
  const int index = ChooseImage(images, ppi);
  if (index < 0)
    return dest;
  const TZUTSkinImage& image = images[static_cast<size_t>(index)];
  return ContentRect(image, dest, DrawingPpi(texture, image, ppi));
}

} // namespace zut::skin
