// The images of a skin texture. A texture's data is a set of images, one per design PPI, each
// in a chunked container:
//
//   "ZUTIMG32" | u32 version (1) | u32 chunk count | chunks: 4-char id, u32 size, bytes
//   then "NEXT" when another image follows
//
// A reader always continues at the end of a chunk, so unknown chunks are skipped. Data that
// does not start with the magic is a plain Windows bitmap (BMP, 24 or 32 bits, uncompressed).
//
// What the fields mean to the toolkit (the controls draw with them):
//  - Pixels: 32-bit ARGB values (B, G, R, A bytes), rows top-down. Pixel flags: bit 0 = the
//    colour is premultiplied by alpha, bit 1 = opaque (alpha is ignored). Pixels() always hands
//    them out premultiplied.
//  - Frames ("ifam", "fram"): the image is a strip of FrameCount equal frames, stacked
//    vertically (layout 0) or side by side (layout 1), FrameSpacing pixels apart. Each frame
//    shows one control state (FrameStates, TZUTSkinState values); FrameAltStates names a second
//    state the same frame stands in for when no frame shows that state exactly. "fram" has no
//    states: frame i shows state i of normal, hover, pressed, disabled, focused.
//  - Layout ("layt"): the centre's fill (stretch, tile or none: the frame is a border only),
//    FrameSpacing, StretchMargins (nine-slice margins, in pixels of the design PPI: the corners
//    keep their size, edges stretch along one axis, the centre along both), ContentMargins (the
//    padding between the drawn rectangle and the content a control puts inside), the edges'
//    fill, OuterMargins (how far the image reaches beyond the control's bounds, for shadows).
//  - Draw ("draw"): bit 0 = mirror the image in right-to-left layouts; bits 1-2 the mode:
//    nine-slice into the destination, centred at the image's own (PPI-scaled) size, or the
//    whole frame stretched; the byte is the opacity the frame is drawn with (255 = as stored).
//  - "XDPI": the PPI the image was drawn for; a painter picks the set's image closest to the
//    display's PPI and scales by display PPI / design PPI.
//
// Compressed pixels ("bitz") stay compressed until Pixels() is first called.
//
// Not thread-safe: an image is used by the thread that owns its controls.
#pragma once

#include "ZUT/Base/exceptions.h"
#include "platform/ui/image.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class EZUTSkinImageError : public Exception {
public:
  using Exception::Exception;
};

struct TZUTMargins {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TZUTMargins&) const = default;
};

// A control's state as a frame shows it: the interaction in the low byte, the check state in
// bits 8-9.
enum TZUTSkinState : uint32_t {
  ssNormal = 0,
  ssHover = 1,
  ssPressed = 2,
  ssDisabled = 3,
  ssFocused = 4,
  ssChecked = 0x100,
  ssIndeterminate = 0x200,
};

enum class TZUTSkinFrameLayout : uint8_t { Vertical = 0, Horizontal = 1 };
enum class TZUTSkinFill : uint8_t { Stretch = 0, Tile = 1, None = 2 };
enum class TZUTSkinDrawMode : uint8_t { NineSlice = 0, Centered = 1, Stretched = 2 };

enum : uint32_t {
  SkinPixelsPremultiplied = 1,
  SkinPixelsOpaque = 2,
};

class TZUTSkinImage {
public:
  // Largest accepted image: 8192 pixels a side, 16 M pixels in all (64 MiB of pixels).
  static constexpr int32_t MaxSide = 8192;
  static constexpr int64_t MaxPixels = 16 * 1024 * 1024;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint32_t PixelFlags() const { return pixelFlags_; }
  // Premultiplied ARGB, Width() x Height(). Decompresses stored "bitz" data the first time;
  // raises EZUTSkinImageError when it does not inflate to exactly the image's size.
  const std::vector<uint32_t>& Pixels() const;
  bool PixelsDecoded() const { return decoded_; }
  // The pixels as an image a canvas draws, made on first use and kept.
  const platform::ui::Image& AsImage() const;
  // Takes straight (not premultiplied) ARGB pixels; raises for a size out of range.
  void SetPixels(int32_t width, int32_t height, std::vector<uint32_t> straightArgb);

  uint16_t DesignPpi = 96;
  TZUTSkinFrameLayout FrameLayout = TZUTSkinFrameLayout::Vertical;
  uint32_t FrameCount = 1;
  std::vector<uint32_t> FrameStates;    // one per frame; empty: frame i shows state i
  std::vector<uint32_t> FrameAltStates; // one per frame, or empty: same as FrameStates
  TZUTSkinFill CenterFill = TZUTSkinFill::Stretch;
  int32_t FrameSpacing = 0;
  TZUTMargins StretchMargins;
  TZUTMargins ContentMargins;
  TZUTSkinFill EdgeFill = TZUTSkinFill::Stretch;
  TZUTMargins OuterMargins;
  bool MirrorInRightToLeft = false;
  TZUTSkinDrawMode DrawMode = TZUTSkinDrawMode::NineSlice;
  uint8_t Opacity = 255;

  // The frame that shows `state`: an exact match, else a frame that stands in for it, else the
  // frame of the same check state in its normal look, else frame 0.
  uint32_t FrameForState(uint32_t state) const;

private:
  friend std::vector<TZUTSkinImage> ReadSkinImageSet(std::string_view data);
  friend std::string WriteSkinImageSet(const std::vector<TZUTSkinImage>& images);

  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t pixelFlags_ = SkinPixelsPremultiplied;
  std::string compressed_; // "bitz" data not yet inflated
  mutable std::vector<uint32_t> pixels_;
  mutable bool decoded_ = true;
  mutable platform::ui::Image image_;
};

// The images of a texture's data, in stored order. Raises EZUTSkinImageError for damage.
std::vector<TZUTSkinImage> ReadSkinImageSet(std::string_view data);
// Writes each image with its chunks ("bitz", "ifam", "layt", "draw", "XDPI"), "NEXT" between.
std::string WriteSkinImageSet(const std::vector<TZUTSkinImage>& images);
