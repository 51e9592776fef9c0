// Host backend: fonts, metrics and measurement through pango with fontconfig.
#include "platform/host/ui/pango_fonts.h"

#include "platform/text.h"

#include <cmath>
#include <map>
#include <pango/pangocairo.h>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps its configuration and the fonts it matched for the life of the process
// (pango's font map holds them; they are freed only by FcFini, which pango does not allow while
// its map lives). Leak checks of every program with fonts would report them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

namespace platform::ui {
namespace host {
namespace {

// A font from Debian's packages with Latin, Greek and Cyrillic, of the proportions the
// toolkit's layouts were designed with.
constexpr const char* StandIn = "Noto Sans";

std::recursive_mutex& Mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// One context for every layout: its own font map (pango's default one is per thread) and fixed
// rendering options, so that a screenshot on one machine comes out the same every time and
// glyph advances are whole pixels (caret positions fall on pixels, as with GDI).
PangoContext* Context() {
  static PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!map)
      map = pango_cairo_font_map_new();
    PangoContext* c = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    pango_cairo_context_set_font_options(c, options);
    cairo_font_options_destroy(options);
    // Sizes are given in device pixels (absolute sizes); the resolution only matters for
    // anything pango sizes in points itself.
    pango_cairo_context_set_resolution(c, 96);
    pango_context_set_language(c, pango_language_from_string("en"));
    return c;
  }();
  return context;
}

PangoFontDescription* Describe(const Font& font, double pixels) {
  PangoFontDescription* d = pango_font_description_new();
  std::string families = FamilyListFor(font.face);
  pango_font_description_set_family(d, families.c_str());
  pango_font_description_set_weight(d, font.style & FontBold ? PANGO_WEIGHT_BOLD
                                                             : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, font.style & FontItalic ? PANGO_STYLE_ITALIC
                                                              : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(d, pixels * PANGO_SCALE);
  return d;
}

// Ascent plus descent per pixel of em size for the face and style.
double CellPerEm(const Font& font) {
  static std::map<std::pair<std::u16string, uint8_t>, double> cache;
  uint8_t weightAndSlant = font.style & (FontBold | FontItalic);
  auto key = std::make_pair(font.face, weightAndSlant);
  if (auto it = cache.find(key); it != cache.end())
    return it->second;
  constexpr double reference = 1000;
  PangoFontDescription* d = Describe(font, reference);
  PangoFontMetrics* m = pango_context_get_metrics(Context(), d, nullptr);
  double cell =
      double(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / PANGO_SCALE;
  pango_font_metrics_unref(m);
  pango_font_description_free(d);
  double ratio = cell > 0 ? cell / reference : 1.0;
  cache[key] = ratio;
  return ratio;
}

// The em size in pixels for a LOGFONT height: negative is the em size, positive the cell.
double EmPixels(const Font& font) {
  if (font.height < 0)
    return -font.height;
  if (font.height == 0)
    return 12; // the system's default size, as a zero LOGFONT height asks for
  return font.height / CellPerEm(font);
}

} // namespace

std::unique_lock<std::recursive_mutex> TextLock() {
  return std::unique_lock(Mutex());
}

std::string FamilyListFor(std::u16string_view face) {
  if (face.empty() || SameTextIgnoringCase(face, u"Segoe UI"))
    return StandIn;
  // A comma would start another family of the list.
  std::string name = Utf16ToUtf8(face);
  for (char& c : name)
    if (c == ',')
      c = ' ';
  return name + "," + StandIn;
}

std::vector<int> Utf8Offsets(std::u16string_view text) {
  std::vector<int> offsets;
  offsets.reserve(text.size() + 1);
  int at = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    offsets.push_back(at);
    bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] <= 0xDFFF;
    if (pair) {
      offsets.push_back(at);
      ++i;
      at += 4;
    } else {
      // An unpaired surrogate converts to U+FFFD, three bytes.
      at += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
  }
  offsets.push_back(at);
  return offsets;
}

namespace {

// Shaping dominates the cost of text: a form paints and measures the same captions on every
// repaint, so laid-out lines are kept, keyed by font and text. The cache is bounded; when full
// it starts afresh (captions of one form are few).
constexpr size_t MaxCachedLayouts = 2048;

std::u16string LayoutKey(const Font& font, std::u16string_view text) {
  std::u16string key = font.face;
  key.push_back(u'\0');
  key.push_back(char16_t(uint16_t(font.height)));
  key.push_back(char16_t(uint16_t(uint32_t(font.height) >> 16)));
  key.push_back(char16_t(font.style));
  key.append(text);
  return key;
}

std::unordered_map<std::u16string, PangoLayout*>& LayoutCache() {
  static std::unordered_map<std::u16string, PangoLayout*> cache;
  return cache;
}

PangoLayout* NewLineLayout(const Font& font, std::u16string_view text);

} // namespace

PangoLayout* MakeLineLayout(cairo_t*, const Font& font, std::u16string_view text) {
  auto lock = TextLock();
  auto& cache = LayoutCache();
  std::u16string key = LayoutKey(font, text);
  auto it = cache.find(key);
  if (it == cache.end()) {
    if (cache.size() >= MaxCachedLayouts) {
      for (auto& [k, layout] : cache)
        g_object_unref(layout);
      cache.clear();
    }
    it = cache.emplace(std::move(key), NewLineLayout(font, text)).first;
  }
  // The caller owns a reference, as with a new layout.
  return PANGO_LAYOUT(g_object_ref(it->second));
}

namespace {

PangoLayout* NewLineLayout(const Font& font, std::u16string_view text) {
  std::u16string line(text);
  for (char16_t& c : line)
    if (c == u'\t' || c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029)
      c = u' ';
  std::string utf8 = Utf16ToUtf8(line);
  PangoLayout* layout = pango_layout_new(Context());
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
  PangoFontDescription* d = Describe(font, EmPixels(font));
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  if (font.style & (FontUnderline | FontStrikeOut)) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.style & FontUnderline)
      pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.style & FontStrikeOut)
      pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  return layout;
}

} // namespace

} // namespace host

FontMetrics GetFontMetrics(const Font& font) {
  auto lock = host::TextLock();
  // Asking pango for metrics loads the font each time; the answer never changes.
  static std::unordered_map<std::u16string, FontMetrics> known;
  std::u16string key = host::LayoutKey(font, {});
  if (auto it = known.find(key); it != known.end())
    return it->second;
  PangoFontDescription* d = host::Describe(font, host::EmPixels(font));
  PangoFontMetrics* m = pango_context_get_metrics(host::Context(), d, nullptr);
  FontMetrics metrics;
  metrics.ascent = int(std::ceil(double(pango_font_metrics_get_ascent(m)) / PANGO_SCALE));
  metrics.descent = int(std::ceil(double(pango_font_metrics_get_descent(m)) / PANGO_SCALE));
  metrics.lineHeight =
      std::max(metrics.ascent + metrics.descent,
               int(std::ceil(double(pango_font_metrics_get_height(m)) / PANGO_SCALE)));
  pango_font_metrics_unref(m);
  pango_font_description_free(d);
  known.emplace(std::move(key), metrics);
  return metrics;
}

Size MeasureText(const Font& font, std::u16string_view text) {
  auto lock = host::TextLock();
  FontMetrics metrics = GetFontMetrics(font);
  if (text.empty())
    return {0, metrics.ascent + metrics.descent};
  PangoLayout* layout = host::MakeLineLayout(nullptr, font, text);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return {logical.width, metrics.ascent + metrics.descent};
}

std::vector<int> MeasureCaretPositions(const Font& font, std::u16string_view text) {
  auto lock = host::TextLock();
  std::vector<int> positions;
  if (text.empty())
    return positions;
  PangoLayout* layout = host::MakeLineLayout(nullptr, font, text);
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  std::vector<int> offsets = host::Utf8Offsets(text);
  positions.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && offsets[i] == offsets[i - 1] && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
      positions.push_back(positions.back()); // the second unit of a pair
      continue;
    }
    int x = 0;
    pango_layout_line_index_to_x(line, offsets[i], TRUE, &x);
    positions.push_back(PANGO_PIXELS(x));
  }
  g_object_unref(layout);
  return positions;
}

} // namespace platform::ui
