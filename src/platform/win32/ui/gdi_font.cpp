// Fonts and measurement on GDI: CreateFontIndirectW behind a cache keyed by the description,
// GetTextMetricsW, GetTextExtentPoint32W and GetTextExtentExPointW on a per-thread memory DC.
//
// The toolkit asks for "Segoe UI". A system without it (a fresh Wine prefix, old Windows) would
// let GDI's font mapper pick any face, often one without Cyrillic; the first installed face of
// a short list of UI faces that cover every language the setup ships stands in instead.
#include "platform/win32/ui/gdi_font.h"

#include <map>
#include <mutex>
#include <tuple>

namespace platform::win32 {
namespace {

int CALLBACK NoteFaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0; // one match is enough
}

bool FaceInstalled(const std::wstring& face) {
  if (face.empty() || face.size() >= LF_FACESIZE)
    return false;
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  face.copy(query.lfFaceName, face.size());
  bool found = false;
  HDC dc = ThreadDC();
  ::EnumFontFamiliesExW(dc, &query, NoteFaceFound, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// Faces with Latin, Greek and Cyrillic that Windows versions and Wine prefixes have; Wine's own
// "Tahoma" is its replacement for the Windows UI faces.
constexpr const wchar_t* FallbackFaces[] = {L"Tahoma", L"Microsoft Sans Serif", L"Arial",
                                            L"DejaVu Sans", L"Noto Sans"};

class FontCache {
public:
  HFONT Get(const ui::Font& font) {
    std::lock_guard lock(mutex_);
    auto found = fonts_.find(Key(font));
    if (found != fonts_.end())
      return found->second;
    LOGFONTW description{};
    description.lfHeight = font.height;
    description.lfWeight = (font.style & ui::FontBold) ? FW_BOLD : FW_NORMAL;
    description.lfItalic = (font.style & ui::FontItalic) ? TRUE : FALSE;
    description.lfUnderline = (font.style & ui::FontUnderline) ? TRUE : FALSE;
    description.lfStrikeOut = (font.style & ui::FontStrikeOut) ? TRUE : FALSE;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfOutPrecision = OUT_TT_PRECIS;
    description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    // Greyscale antialiasing: ClearType's colour fringes belong to one screen's subpixel order,
    // not to a bitmap that is blended, scaled or saved as PNG.
    description.lfQuality = ANTIALIASED_QUALITY;
    std::wstring face = ResolveFace(Wide(font.face));
    face.copy(description.lfFaceName, LF_FACESIZE - 1);
    HFONT handle = ::CreateFontIndirectW(&description);
    if (!handle)
      handle = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    fonts_.emplace(Key(font), handle);
    return handle;
  }

private:
  using FontKey = std::tuple<std::u16string, int, uint8_t>;
  static FontKey Key(const ui::Font& font) { return {font.face, font.height, font.style}; }

  std::wstring ResolveFace(const std::wstring& face) {
    auto known = faces_.find(face);
    if (known != faces_.end())
      return known->second;
    std::wstring resolved = face;
    if (!FaceInstalled(face)) {
      for (const wchar_t* fallback : FallbackFaces) {
        if (FaceInstalled(fallback)) {
          resolved = fallback;
          break;
        }
      }
    }
    faces_.emplace(face, resolved);
    return resolved;
  }

  std::mutex mutex_;
  std::map<FontKey, HFONT> fonts_;
  std::map<std::wstring, std::wstring> faces_;
};

FontCache& Fonts() {
  static FontCache* cache = new FontCache; // outlives every thread that may still measure
  return *cache;
}

struct ThreadDCHolder {
  HDC dc = ::CreateCompatibleDC(nullptr);
  ~ThreadDCHolder() {
    if (dc)
      ::DeleteDC(dc);
  }
};

TEXTMETRICW Metrics(HDC dc, const ui::Font& font) {
  ::SelectObject(dc, FontHandle(font));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  return metrics;
}

} // namespace

HFONT FontHandle(const ui::Font& font) {
  return Fonts().Get(font);
}

HDC ThreadDC() {
  thread_local ThreadDCHolder holder;
  return holder.dc;
}

std::wstring SingleLine(std::u16string_view text) {
  std::wstring line = Wide(text);
  for (wchar_t& c : line) {
    if (c == L'\t' || c == L'\r' || c == L'\n')
      c = L' ';
  }
  return line;
}

} // namespace platform::win32

namespace platform::ui {

FontMetrics GetFontMetrics(const Font& font) {
  TEXTMETRICW metrics = win32::Metrics(win32::ThreadDC(), font);
  return {metrics.tmAscent, metrics.tmDescent, metrics.tmHeight + metrics.tmExternalLeading};
}

Size MeasureText(const Font& font, std::u16string_view text) {
  HDC dc = win32::ThreadDC();
  TEXTMETRICW metrics = win32::Metrics(dc, font);
  SIZE extent{};
  std::wstring line = win32::SingleLine(text);
  if (!line.empty())
    ::GetTextExtentPoint32W(dc, line.data(), int(line.size()), &extent);
  return {int(extent.cx), int(metrics.tmHeight)};
}

std::vector<int> MeasureCaretPositions(const Font& font, std::u16string_view text) {
  std::vector<int> positions(text.size(), 0);
  if (text.empty())
    return positions;
  HDC dc = win32::ThreadDC();
  ::SelectObject(dc, win32::FontHandle(font));
  std::wstring line = win32::SingleLine(text);
  SIZE extent{};
  ::GetTextExtentExPointW(dc, line.data(), int(line.size()), 0, nullptr, positions.data(), &extent);
  // The caret never stands inside a surrogate pair: both units get the offset after the pair.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] >= 0xD800 && text[i] < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      positions[i] = positions[i + 1];
  }
  return positions;
}

} // namespace platform::ui
