// Host backend: the canvas on a cairo image surface over an Image's pixels.
#include "platform/host/ui/pango_fonts.h"
#include "platform/ui/canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

namespace platform::ui {
namespace {

void SetSource(cairo_t* cr, Color color) {
  cairo_set_source_rgba(cr, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0,
                        AlphaOf(color) / 255.0);
}

// Takes an image's pixels as a cairo surface without copying (cairo only reads a source).
cairo_surface_t* SurfaceOver(const Image& image) {
  return cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.Pixels())), CAIRO_FORMAT_ARGB32,
      image.Width(), image.Height(), image.Width() * 4);
}

class CairoCanvas : public Canvas {
public:
  CairoCanvas(Image& target, int ppi) : ppi_(ppi) {
    // cairo needs a surface even for an empty image; painting on it changes nothing.
    surface_ = target.IsEmpty() ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)
                                : SurfaceOver(target);
    cr_ = cairo_create(surface_);
    if (target.IsEmpty()) {
      cairo_rectangle(cr_, 0, 0, 0, 0);
      cairo_clip(cr_);
    }
    // Whole-pixel rectangles stay crisp; only lines off the axes and scaled images blend.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  }
  ~CairoCanvas() override {
    cairo_destroy(cr_);
    cairo_surface_flush(surface_);
    cairo_surface_destroy(surface_);
  }
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  int Ppi() const override { return ppi_; }

  void FillRect(const Rect& r, Color color) override {
    if (r.IsEmpty() || AlphaOf(color) == 0)
      return;
    SetSource(cr_, color);
    cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
    cairo_fill(cr_);
  }

  void FrameRect(const Rect& r, Color color, int thickness) override {
    if (r.IsEmpty() || AlphaOf(color) == 0 || thickness <= 0)
      return;
    SetSource(cr_, color);
    cairo_save(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
    Rect inner = r.Inflate(-thickness);
    if (!inner.IsEmpty())
      cairo_rectangle(cr_, inner.left, inner.top, inner.Width(), inner.Height());
    cairo_fill(cr_);
    cairo_restore(cr_);
  }

  void DrawFocusRect(const Rect& r, Color color) override {
    if (r.IsEmpty() || AlphaOf(color) == 0)
      return;
    // Every other pixel of the frame, starting with the corner, as the system's focus cue.
    SetSource(cr_, color);
    auto dot = [&](int x, int y) {
      if (((x - r.left) + (y - r.top)) % 2 == 0)
        cairo_rectangle(cr_, x, y, 1, 1);
    };
    for (int x = r.left; x < r.right; ++x) {
      dot(x, r.top);
      if (r.bottom - 1 > r.top)
        dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
      dot(r.left, y);
      if (r.right - 1 > r.left)
        dot(r.right - 1, y);
    }
    cairo_fill(cr_);
  }

  void DrawLine(Point from, Point to, Color color, int width) override {
    if (AlphaOf(color) == 0 || width <= 0 || from == to)
      return;
    SetSource(cr_, color);
    int before = (width - 1) / 2; // pixels of the width above (left of) the line
    if (from.y == to.y || from.x == to.x) {
      // On an axis: exactly the pixels GDI sets, the end point excluded.
      Rect r;
      if (from.y == to.y) {
        int left = from.x < to.x ? from.x : to.x + 1;
        int right = from.x < to.x ? to.x : from.x + 1;
        r = {left, from.y - before, right, from.y - before + width};
      } else {
        int top = from.y < to.y ? from.y : to.y + 1;
        int bottom = from.y < to.y ? to.y : from.y + 1;
        r = {from.x - before, top, from.x - before + width, bottom};
      }
      cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
      cairo_fill(cr_);
      return;
    }
    cairo_save(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr_, from.x + 0.5, from.y + 0.5);
    cairo_line_to(cr_, to.x + 0.5, to.y + 0.5);
    cairo_stroke(cr_);
    cairo_restore(cr_);
  }

  void DrawImage(const Image& image, const Rect& source, const Rect& dest,
                 uint8_t opacity) override {
    Rect src = source.Intersect({0, 0, image.Width(), image.Height()});
    if (src.IsEmpty() || dest.IsEmpty() || opacity == 0)
      return;
    cairo_surface_t* whole = SurfaceOver(image);
    // A sub-surface, so that smoothing at the edges never takes pixels from beside the source
    // part (skins keep several pictures in one image).
    cairo_surface_t* part =
        cairo_surface_create_for_rectangle(whole, src.left, src.top, src.Width(), src.Height());
    cairo_save(cr_);
    cairo_rectangle(cr_, dest.left, dest.top, dest.Width(), dest.Height());
    cairo_clip(cr_);
    cairo_translate(cr_, dest.left, dest.top);
    bool scaled = dest.Width() != src.Width() || dest.Height() != src.Height();
    if (scaled)
      cairo_scale(cr_, double(dest.Width()) / src.Width(), double(dest.Height()) / src.Height());
    cairo_set_source_surface(cr_, part, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr_);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, scaled ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    if (opacity == 255)
      cairo_paint(cr_);
    else
      cairo_paint_with_alpha(cr_, opacity / 255.0);
    cairo_restore(cr_);
    cairo_surface_destroy(part);
    cairo_surface_destroy(whole);
  }

  void DrawText(std::u16string_view text, const Font& font, Point origin, Color color) override {
    if (text.empty() || AlphaOf(color) == 0)
      return;
    auto lock = host::TextLock();
    FontMetrics metrics = GetFontMetrics(font);
    PangoLayout* layout = host::MakeLineLayout(cr_, font, text);
    cairo_save(cr_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    SetSource(cr_, color);
    cairo_move_to(cr_, origin.x, origin.y + metrics.ascent);
    pango_cairo_show_layout_line(cr_, pango_layout_get_line_readonly(layout, 0));
    cairo_restore(cr_);
    g_object_unref(layout);
  }

  void IntersectClip(const Rect& r) override {
    cairo_rectangle(cr_, r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
    cairo_clip(cr_);
  }
  void Translate(int dx, int dy) override { cairo_translate(cr_, dx, dy); }
  void Save() override {
    cairo_save(cr_);
    ++depth_;
  }
  void Restore() override {
    // An unbalanced Restore is our own bug, but must not pop the state set up above.
    if (depth_ == 0)
      return;
    cairo_restore(cr_);
    --depth_;
  }

private:
  int ppi_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  int depth_ = 0;
};

} // namespace

std::unique_ptr<Canvas> CreateImageCanvas(Image& target, int ppi) {
  return std::make_unique<CairoCanvas>(target, ppi);
}

} // namespace platform::ui
