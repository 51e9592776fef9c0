#include "toolkit/skin/skin_image.h"

#include "ZUT/Base/strings.h"

#include <algorithm>
#include <bit>
#include <zlib.h>

namespace {

constexpr std::string_view magic = "ZUTIMG32";
constexpr std::string_view nextMarker = "NEXT";

[[noreturn]] void Fail(std::u16string_view what) {
  throw EZUTSkinImageError(u"Invalid skin image: " + std::u16string(what));
}

class Cursor {
public:
  Cursor(std::string_view bytes, std::u16string_view where) : bytes_(bytes), where_(where) {}
  size_t Left() const { return bytes_.size() - pos_; }
  size_t Position() const { return pos_; }
  std::string_view Take(size_t count) {
    if (count > Left())
      Fail(where_ + u" is too short");
    std::string_view part = bytes_.substr(pos_, count);
    pos_ += count;
    return part;
  }
  uint8_t U8() { return static_cast<uint8_t>(Take(1)[0]); }
  uint16_t U16() {
    std::string_view b = Take(2);
    return static_cast<uint16_t>(static_cast<uint8_t>(b[0]) | (static_cast<uint8_t>(b[1]) << 8));
  }
  uint32_t U32() {
    std::string_view b = Take(4);
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = (v << 8) | static_cast<uint8_t>(b[static_cast<size_t>(i)]);
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  TZUTMargins Rect() {
    TZUTMargins m;
    m.Left = I32();
    m.Top = I32();
    m.Right = I32();
    m.Bottom = I32();
    return m;
  }

private:
  std::string_view bytes_;
  std::u16string where_;
  size_t pos_ = 0;
};

void CheckSize(int64_t width, int64_t height) {
  if (width < 0 || height < 0 || width > TZUTSkinImage::MaxSide ||
      height > TZUTSkinImage::MaxSide || width * height > TZUTSkinImage::MaxPixels)
    Fail(u"an image of " + zut::IntToStr(width) + u" x " + zut::IntToStr(height) +
         u" pixels is out of range");
}

TZUTSkinFill FillFrom(uint8_t code) {
  if (code > static_cast<uint8_t>(TZUTSkinFill::None))
    Fail(u"unknown fill mode " + zut::IntToStr(code));
  return static_cast<TZUTSkinFill>(code);
}

uint32_t Premultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (channel((argb >> 16) & 0xFF) << 16) | (channel((argb >> 8) & 0xFF) << 8) |
         channel(argb & 0xFF);
}

// Stored pixels in the one form the toolkit draws: premultiplied, alpha honoured.
void Normalise(std::vector<uint32_t>& pixels, uint32_t flags) {
  if (flags & SkinPixelsOpaque) {
    for (uint32_t& p : pixels)
      p |= 0xFF000000;
  } else if (!(flags & SkinPixelsPremultiplied)) {
    for (uint32_t& p : pixels)
      p = Premultiply(p);
  } else {
    // A premultiplied channel above its alpha would overflow when blended.
    for (uint32_t& p : pixels) {
      uint32_t a = p >> 24;
      uint32_t r = std::min((p >> 16) & 0xFF, a), g = std::min((p >> 8) & 0xFF, a),
               b = std::min(p & 0xFF, a);
      p = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

std::vector<uint32_t> PixelsFrom(std::string_view bytes) {
  std::vector<uint32_t> pixels(bytes.size() / 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data() + 4 * i);
    pixels[i] =
        uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
  }
  return pixels;
}

// A plain Windows bitmap: BITMAPFILEHEADER, BITMAPINFOHEADER (or a later version), 24 or 32
// bits per pixel, BI_RGB or BI_BITFIELDS with the usual masks; rows bottom-up unless the height
// is negative.
TZUTSkinImage ReadBitmap(std::string_view data) {
  Cursor c(data, u"the bitmap");
  if (c.Take(2) != "BM")
    Fail(u"the data is neither a skin image nor a bitmap");
  c.Take(8);
  uint32_t bitsOffset = c.U32();
  uint32_t headerSize = c.U32();
  if (headerSize < 40)
    Fail(u"the bitmap's header is not supported");
  int32_t width = c.I32();
  int32_t height = c.I32();
  c.U16();
  uint16_t bpp = c.U16();
  uint32_t compression = c.U32();
  if ((bpp != 24 && bpp != 32) || (compression != 0 && compression != 3))
    Fail(u"only uncompressed bitmaps of 24 or 32 bits are supported");
  bool topDown = height < 0;
  int64_t rows = topDown ? -int64_t(height) : height;
  CheckSize(width, rows);
  size_t stride = ((size_t(width) * bpp / 8) + 3) & ~size_t(3);
  if (bitsOffset > data.size() || stride * size_t(rows) > data.size() - bitsOffset)
    Fail(u"the bitmap's pixels run past the end of the data");
  std::vector<uint32_t> pixels(size_t(width) * size_t(rows));
  for (int64_t y = 0; y < rows; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(data.data()) + bitsOffset +
                      stride * size_t(topDown ? y : rows - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = row + size_t(x) * (bpp / 8);
      uint32_t a = bpp == 32 ? p[3] : 0xFF;
      pixels[size_t(y) * size_t(width) + size_t(x)] =
          (a << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
  }
  TZUTSkinImage image;
  image.SetPixels(width, static_cast<int32_t>(rows), std::move(pixels));
  return image;
}

void PutU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutRect(std::string& out, const TZUTMargins& m) {
  PutU32(out, static_cast<uint32_t>(m.Left));
  PutU32(out, static_cast<uint32_t>(m.Top));
  PutU32(out, static_cast<uint32_t>(m.Right));
  PutU32(out, static_cast<uint32_t>(m.Bottom));
}
void PutChunk(std::string& out, std::string_view id, const std::string& body) {
  out += id;
  PutU32(out, static_cast<uint32_t>(body.size()));
  out += body;
}

} // namespace

const std::vector<uint32_t>& TZUTSkinImage::Pixels() const {
  if (!decoded_) {
    std::vector<uint32_t> pixels(size_t(width_) * size_t(height_));
    uLongf length = static_cast<uLongf>(pixels.size() * 4);
    int result = uncompress(reinterpret_cast<Bytef*>(pixels.data()), &length,
                            reinterpret_cast<const Bytef*>(compressed_.data()),
                            static_cast<uLong>(compressed_.size()));
    if (result != Z_OK || length != pixels.size() * 4)
      Fail(u"the compressed pixels do not inflate to the image's size");
    // The bytes are little-endian ARGB; inflating into the words read them on a
    // little-endian machine, which both our targets are.
    static_assert(std::endian::native == std::endian::little);
    Normalise(pixels, pixelFlags_);
    pixels_ = std::move(pixels);
    decoded_ = true;
  }
  return pixels_;
}

const platform::ui::Image& TZUTSkinImage::AsImage() const {
  if (image_.IsEmpty() && width_ > 0 && height_ > 0) {
    const std::vector<uint32_t>& pixels = Pixels();
    platform::ui::Image image(width_, height_);
    std::copy(pixels.begin(), pixels.end(), image.Pixels());
    image_ = std::move(image);
  }
  return image_;
}

void TZUTSkinImage::SetPixels(int32_t width, int32_t height, std::vector<uint32_t> straightArgb) {
  CheckSize(width, height);
  if (straightArgb.size() != size_t(width) * size_t(height))
    Fail(u"the pixel count does not match the size");
  Normalise(straightArgb, 0);
  width_ = width;
  height_ = height;
  pixelFlags_ = SkinPixelsPremultiplied;
  pixels_ = std::move(straightArgb);
  compressed_.clear();
  decoded_ = true;
  image_ = platform::ui::Image();
}

uint32_t TZUTSkinImage::FrameForState(uint32_t state) const {
  const uint32_t count = FrameCount == 0 ? 1 : FrameCount;
  auto stateOf = [this](uint32_t i) { return i < FrameStates.size() ? FrameStates[i] : i; };
  for (uint32_t i = 0; i < count; ++i)
    if (stateOf(i) == state)
      return i;
  for (uint32_t i = 0; i < count && i < FrameAltStates.size(); ++i)
    if (FrameAltStates[i] == state)
      return i;
  const uint32_t normal = state & 0xFF00;
  for (uint32_t i = 0; i < count; ++i)
    if (stateOf(i) == normal)
      return i;
  return 0;
}

std::vector<TZUTSkinImage> ReadSkinImageSet(std::string_view data) {
  if (data.substr(0, magic.size()) != magic) {
    std::vector<TZUTSkinImage> images;
    images.push_back(ReadBitmap(data));
    return images;
  }
  std::vector<TZUTSkinImage> images;
  Cursor c(data, u"the image container");
  for (;;) {
    if (c.Take(magic.size()) != magic)
      Fail(u"an image after \"NEXT\" does not start with \"ZUTIMG32\"");
    uint32_t version = c.U32();
    if (version != 1)
      Fail(u"unknown container version " + zut::IntToStr(version));
    uint32_t chunkCount = c.U32();
    TZUTSkinImage image;
    bool havePixels = false;
    for (uint32_t i = 0; i < chunkCount; ++i) {
      std::string_view id = c.Take(4);
      uint32_t size = c.U32();
      std::u16string where = u"chunk \"" + std::u16string(id.begin(), id.end()) + u"\"";
      Cursor chunk(c.Take(size), where);
      if (id == "bits" || id == "bitz") {
        image.pixelFlags_ = chunk.U32() & 3;
        int32_t width = chunk.I32(), height = chunk.I32();
        CheckSize(width, height);
        image.width_ = width;
        image.height_ = height;
        if (id == "bits") {
          image.pixels_ = PixelsFrom(chunk.Take(size_t(width) * size_t(height) * 4));
          Normalise(image.pixels_, image.pixelFlags_);
          image.decoded_ = true;
        } else {
          image.compressed_ = std::string(chunk.Take(chunk.U32()));
          image.pixels_.clear();
          image.decoded_ = false;
        }
        havePixels = true;
      } else if (id == "fram" || id == "ifam") {
        uint8_t layout = chunk.U8();
        if (layout > 1)
          Fail(u"unknown frame layout " + zut::IntToStr(layout));
        image.FrameLayout = static_cast<TZUTSkinFrameLayout>(layout);
        image.FrameCount = chunk.U32();
        if (image.FrameCount == 0)
          Fail(u"an image without frames");
        image.FrameStates.clear();
        image.FrameAltStates.clear();
        if (id == "ifam") {
          if (image.FrameCount > chunk.Left() / 4)
            Fail(where + u" is too short");
          for (uint32_t f = 0; f < image.FrameCount; ++f)
            image.FrameStates.push_back(chunk.U32());
          if (chunk.Left() > 0)
            for (uint32_t f = 0; f < image.FrameCount; ++f)
              image.FrameAltStates.push_back(chunk.U32());
          else
            image.FrameAltStates = image.FrameStates;
        }
      } else if (id == "layt") {
        image.CenterFill = FillFrom(chunk.U8());
        image.FrameSpacing = chunk.I32();
        image.StretchMargins = chunk.Rect();
        image.ContentMargins = chunk.Rect();
        image.EdgeFill = FillFrom(chunk.U8());
        image.OuterMargins = chunk.Rect();
        // Lengths beyond any image's size are damage; bounding them keeps every computation
        // with them (scaled by up to 480 PPI) far from overflow.
        auto fits = [](int32_t v) {
          return v >= -TZUTSkinImage::MaxSide && v <= TZUTSkinImage::MaxSide;
        };
        for (const TZUTMargins* m :
             {&image.StretchMargins, &image.ContentMargins, &image.OuterMargins})
          if (!fits(m->Left) || !fits(m->Top) || !fits(m->Right) || !fits(m->Bottom) ||
              !fits(image.FrameSpacing))
            Fail(u"a layout length is out of range");
      } else if (id == "draw") {
        uint32_t flags = chunk.U32();
        uint32_t mode = (flags >> 1) & 3;
        if (mode > 2)
          Fail(u"unknown drawing mode " + zut::IntToStr(mode));
        image.MirrorInRightToLeft = flags & 1;
        image.DrawMode = static_cast<TZUTSkinDrawMode>(mode);
        image.Opacity = chunk.U8();
      } else if (id == "XDPI") {
        image.DesignPpi = chunk.U16();
        if (image.DesignPpi < 24 || image.DesignPpi > 960)
          Fail(u"a design PPI of " + zut::IntToStr(image.DesignPpi) + u" is out of range");
      }
      // Anything else is a chunk of a later writer: its size has been skipped.
    }
    if (!havePixels)
      Fail(u"an image without pixels");
    if (image.FrameSpacing < 0)
      Fail(u"a negative frame spacing");
    // A frame is at least one pixel of the strip; more frames than that are damage (and a
    // count of billions would make every loop over the frames endless).
    const int64_t strip =
        image.FrameLayout == TZUTSkinFrameLayout::Vertical ? image.height_ : image.width_;
    if (int64_t(image.FrameCount) > std::max<int64_t>(1, strip))
      Fail(u"more frames than the image has pixels");
    images.push_back(std::move(image));
    if (c.Left() >= nextMarker.size() && data.substr(c.Position(), nextMarker.size()) == nextMarker)
      c.Take(nextMarker.size());
    else
      break;
  }
  return images;
}

std::string WriteSkinImageSet(const std::vector<TZUTSkinImage>& images) {
  std::string out;
  for (size_t i = 0; i < images.size(); ++i) {
    const TZUTSkinImage& image = images[i];
    if (i > 0)
      out += nextMarker;
    out += magic;
    PutU32(out, 1);
    PutU32(out, 5);

    std::string bitz;
    std::string compressed = image.compressed_;
    uint32_t flags = image.pixelFlags_;
    if (image.decoded_) {
      const std::vector<uint32_t>& pixels = image.pixels_;
      uLongf bound = compressBound(static_cast<uLong>(pixels.size() * 4));
      compressed.resize(bound);
      if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &bound,
                    reinterpret_cast<const Bytef*>(pixels.data()),
                    static_cast<uLong>(pixels.size() * 4), Z_BEST_COMPRESSION) != Z_OK)
        Fail(u"the pixels could not be compressed");
      compressed.resize(bound);
      flags = SkinPixelsPremultiplied;
    }
    PutU32(bitz, flags);
    PutU32(bitz, static_cast<uint32_t>(image.width_));
    PutU32(bitz, static_cast<uint32_t>(image.height_));
    PutU32(bitz, static_cast<uint32_t>(compressed.size()));
    bitz += compressed;
    PutChunk(out, "bitz", bitz);

    std::string ifam;
    ifam.push_back(static_cast<char>(image.FrameLayout));
    const uint32_t count = image.FrameCount == 0 ? 1 : image.FrameCount;
    PutU32(ifam, count);
    for (uint32_t f = 0; f < count; ++f)
      PutU32(ifam, f < image.FrameStates.size() ? image.FrameStates[f] : f);
    if (!image.FrameAltStates.empty() && image.FrameAltStates != image.FrameStates)
      for (uint32_t f = 0; f < count; ++f)
        PutU32(ifam, f < image.FrameAltStates.size() ? image.FrameAltStates[f] : f);
    PutChunk(out, "ifam", ifam);

    std::string layt;
    layt.push_back(static_cast<char>(image.CenterFill));
    PutU32(layt, static_cast<uint32_t>(image.FrameSpacing));
    PutRect(layt, image.StretchMargins);
    PutRect(layt, image.ContentMargins);
    layt.push_back(static_cast<char>(image.EdgeFill));
    PutRect(layt, image.OuterMargins);
    PutChunk(out, "layt", layt);

    std::string draw;
    PutU32(draw,
           (image.MirrorInRightToLeft ? 1u : 0u) | (static_cast<uint32_t>(image.DrawMode) << 1));
    draw.push_back(static_cast<char>(image.Opacity));
    PutChunk(out, "draw", draw);

    std::string xdpi;
    PutU16(xdpi, image.DesignPpi);
    PutChunk(out, "XDPI", xdpi);
  }
  return out;
}
