// The native text controls on Windows: EDIT for the edit field, RICHEDIT50W (MSFTEDIT.DLL) for
// the read-only rich viewer. Both are subclassed so that the keys a form navigates with reach
// it while they have the focus; the parent window forwards their notifications here.
#include "platform/win32/ui/native_controls.h"

#include "platform/win32/ui/gdi_font.h"
#include "platform/win32/ui/key_events.h"

#include <mutex>
#include <numeric>
#include <string>

namespace platform::win32 {
namespace {

COLORREF ToColorRef(ui::Color color) {
  return RGB(ui::RedOf(color), ui::GreenOf(color), ui::BlueOf(color));
}

// The property that leads from a child window to its object (a property rather than
// GWLP_USERDATA, which the system's control classes are free to use themselves).
constexpr const wchar_t* ChildProperty = L"KOVA.NativeControl";

// What every native child keeps; the parent's messages find it through ChildProperty.
class ChildWindow {
public:
  virtual ~ChildWindow() {
    if (hwnd_) {
      ::RemovePropW(hwnd_, ChildProperty);
      ::DestroyWindow(hwnd_);
    }
    if (brush_)
      ::DeleteObject(brush_);
  }

  static ChildWindow* FromHandle(HWND hwnd) {
    if (!hwnd)
      return nullptr;
    return static_cast<ChildWindow*>(::GetPropW(hwnd, ChildProperty));
  }

  virtual void OnCommand(WORD) {}
  virtual LRESULT OnNotify(const NMHDR&) { return 0; }
  LRESULT OnControlColor(HDC dc) {
    ::SetTextColor(dc, text_);
    ::SetBkColor(dc, background_);
    return reinterpret_cast<LRESULT>(brush_ ? brush_ : ::GetSysColorBrush(COLOR_WINDOW));
  }

protected:
  // Takes the new child window over; false (and the window gone) when it cannot be subclassed.
  bool Attach(HWND hwnd) {
    hwnd_ = hwnd;
    if (!::SetPropW(hwnd, ChildProperty, this) ||
        !::SetWindowSubclass(hwnd, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this))) {
      uint32_t error = ::GetLastError();
      ::DestroyWindow(hwnd);
      hwnd_ = nullptr;
      ::SetLastError(error ? error : ERROR_NOT_ENOUGH_MEMORY);
      return false;
    }
    return true;
  }
  void StoreColors(ui::Color text, ui::Color background) {
    text_ = ToColorRef(text);
    background_ = ToColorRef(background);
    if (brush_)
      ::DeleteObject(brush_);
    brush_ = ::CreateSolidBrush(background_);
  }
  virtual ui::NativeControl& Control() = 0;

  HWND hwnd_ = nullptr;
  COLORREF text_ = ::GetSysColor(COLOR_WINDOWTEXT);
  COLORREF background_ = ::GetSysColor(COLOR_WINDOW);
  HBRUSH brush_ = nullptr;

private:
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<ChildWindow*>(data);
    try {
      switch (message) {
      case WM_KEYDOWN:
        if (wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_ESCAPE) {
          self->Navigate(message, wParam, lParam);
          return 0;
        }
        break;
      case WM_CHAR:
        // The characters of the keys above would only beep or insert a tab.
        if (wParam == L'\t' || wParam == L'\r' || wParam == L'\n' || wParam == 0x1B)
          return 0;
        break;
      case WM_SYSKEYDOWN:
        // Alt combinations are the form's access keys; Alt+F4 goes on to close the form.
        if (wParam != VK_F4) {
          self->Navigate(message, wParam, lParam);
          return 0;
        }
        break;
      case WM_SYSCHAR:
        if (wParam != L' ')
          return 0; // no beep for an access key the control itself does not know
        break;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: {
        LRESULT result = ::DefSubclassProc(hwnd, message, wParam, lParam);
        if (self->Control().onFocusChanged)
          self->Control().onFocusChanged(message == WM_SETFOCUS);
        return result;
      }
      case WM_NCDESTROY:
        ::RemoveWindowSubclass(hwnd, SubclassProc, 1);
        ::RemovePropW(hwnd, ChildProperty);
        self->hwnd_ = nullptr;
        break;
      default:
        break;
      }
    } catch (...) {
      KeepProcedureException(hwnd, std::current_exception());
      return 0;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
  }

  void Navigate(UINT message, WPARAM key, LPARAM lParam) {
    if (Control().onNavigationKey)
      Control().onNavigationKey(KeyEventFromMessage(message, key, lParam));
  }
};

// The interface's common members over the child window.
template <typename Interface> class NativeChild : public Interface, public ChildWindow {
public:
  void SetBounds(const ui::Rect& bounds) override {
    ::MoveWindow(hwnd_, bounds.left, bounds.top, bounds.Width(), bounds.Height(), TRUE);
  }
  void SetVisible(bool visible) override { ::ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }
  void SetEnabled(bool enabled) override { ::EnableWindow(hwnd_, enabled); }
  void SetFont(const ui::Font& font) override {
    ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(font)), TRUE);
  }
  void Focus() override { ::SetFocus(hwnd_); }
  bool HasFocus() const override { return hwnd_ && ::GetFocus() == hwnd_; }

protected:
  ui::NativeControl& Control() override { return *this; }
};

class Edit final : public NativeChild<ui::NativeEdit> {
public:
  bool Create(HWND parent) {
    HWND hwnd =
        ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0,
                          0, 0, 0, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    return hwnd && Attach(hwnd);
  }

  void SetColors(ui::Color text, ui::Color background) override {
    StoreColors(text, background);
    ::InvalidateRect(hwnd_, nullptr, TRUE);
  }
  void SetText(std::u16string_view text) override {
    // Exactly one change event, whether or not the system sends its own for WM_SETTEXT.
    settingText_ = true;
    ::SetWindowTextW(hwnd_, Wide(text).c_str());
    settingText_ = false;
    if (onChange)
      onChange();
  }
  std::u16string Text() const override {
    std::wstring text(size_t(::GetWindowTextLengthW(hwnd_)) + 1, L'\0');
    int length = ::GetWindowTextW(hwnd_, text.data(), int(text.size()));
    return FromWide(text.data(), size_t(length > 0 ? length : 0));
  }
  void SetReadOnly(bool readOnly) override { ::SendMessageW(hwnd_, EM_SETREADONLY, readOnly, 0); }
  void SelectAll() override { ::SendMessageW(hwnd_, EM_SETSEL, 0, -1); }

  void OnCommand(WORD code) override {
    if (code == EN_CHANGE && !settingText_ && onChange)
      onChange();
  }

private:
  bool settingText_ = false;
};

// EM_STREAMIN's reader: hands out at most what remains of the bytes.
struct StreamSource {
  const uint8_t* data;
  size_t remaining;
};

DWORD CALLBACK ReadStream(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read) {
  auto* source = reinterpret_cast<StreamSource*>(cookie);
  size_t count = size > 0 ? std::min(source->remaining, size_t(size)) : 0;
  std::copy(source->data, source->data + count, buffer);
  source->data += count;
  source->remaining -= count;
  *read = LONG(count);
  return 0;
}

bool LoadRichEditLibrary() {
  static HMODULE library = ::LoadLibraryW(L"Msftedit.dll"); // kept for the process
  return library != nullptr;
}

class RichViewer final : public NativeChild<ui::NativeRichViewer> {
public:
  bool Create(HWND parent) {
    if (!LoadRichEditLibrary())
      return false;
    HWND hwnd =
        ::CreateWindowExW(0, MSFTEDIT_CLASS, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE |
                              ES_READONLY | ES_DISABLENOSCROLL,
                          0, 0, 0, 0, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!hwnd || !Attach(hwnd))
      return false;
    ::SendMessageW(hwnd_, EM_SETEVENTMASK, 0,
                   ENM_CHANGE | ENM_REQUESTRESIZE | ENM_SELCHANGE | ENM_PROTECTED | ENM_LINK);
    ::SendMessageW(hwnd_, EM_AUTOURLDETECT, TRUE, 0);
    ::SendMessageW(hwnd_, EM_EXLIMITTEXT, 0, 2147483646);
    ::SendMessageW(hwnd_, EM_SETBKGNDCOLOR, 0, background_);
    return true;
  }

  void SetColors(ui::Color text, ui::Color background) override {
    StoreColors(text, background);
    ::SendMessageW(hwnd_, EM_SETBKGNDCOLOR, 0, background_);
    ApplyTextColor();
  }
  // WM_SETFONT would give every character the font and undo the document's own formats; the
  // default format only reaches text without one (plain text, RTF without sizes or faces).
  void SetFont(const ui::Font& font) override {
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    std::wstring face = Wide(font.face);
    wcsncpy(format.szFaceName, face.c_str(), LF_FACESIZE - 1);
    // Twips of the character height at 96 PPI, the viewer's design scale.
    format.yHeight = LONG(font.height < 0 ? -font.height : font.height) * 1440 / 96;
    format.dwEffects = ((font.style & ui::FontBold) ? CFE_BOLD : 0) |
                       ((font.style & ui::FontItalic) ? CFE_ITALIC : 0) |
                       ((font.style & ui::FontUnderline) ? CFE_UNDERLINE : 0) |
                       ((font.style & ui::FontStrikeOut) ? CFE_STRIKEOUT : 0);
    ::SendMessageW(hwnd_, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  }
  void LoadRtf(std::span<const uint8_t> rtf) override {
    if (rtf.empty()) {
      ::SendMessageW(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
      return;
    }
    Stream(SF_RTF, rtf.data(), rtf.size());
  }
  void SetPlainText(std::u16string_view text) override {
    // Streamed as text, so that a text starting with "{\rtf" is shown, not interpreted.
    Stream(SF_TEXT | SF_UNICODE, reinterpret_cast<const uint8_t*>(text.data()),
           text.size() * sizeof(char16_t));
  }
  // The toolkit's zoom counts from text laid out at 96 PPI, but the control turns point sizes
  // into pixels at its device context's PPI (the system's: 144 in a 144 PPI session) before it
  // zooms. Zooming by the whole numerator / 64 there would scale the text twice, so only what
  // the zoom asks beyond the device's own scale is passed on.
  bool SetZoom(int numerator) override {
    if (numerator <= 1 || numerator >= 4096)
      return false;
    int devicePpi = DevicePpi();
    int zoomNumerator = numerator * ui::DefaultPpi, zoomDenominator = 64 * devicePpi;
    int common = std::gcd(zoomNumerator, zoomDenominator);
    return ::SendMessageW(hwnd_, EM_SETZOOM, WPARAM(zoomNumerator / common),
                          LPARAM(zoomDenominator / common)) != 0;
  }
  std::u16string Text() const override {
    GETTEXTLENGTHEX lengthQuery{GTL_NUMCHARS | GTL_PRECISE | GTL_USECRLF, 1200};
    LRESULT length =
        ::SendMessageW(hwnd_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthQuery), 0);
    if (length <= 0)
      return {};
    std::wstring text(size_t(length) + 1, L'\0');
    GETTEXTEX query{};
    query.cb = DWORD(text.size() * sizeof(wchar_t));
    query.flags = GT_USECRLF;
    query.codepage = 1200;
    LRESULT copied = ::SendMessageW(hwnd_, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&query),
                                    reinterpret_cast<LPARAM>(text.data()));
    return FromWide(text.data(), size_t(copied > 0 ? copied : 0));
  }

  LRESULT OnNotify(const NMHDR& header) override {
    if (header.code != EN_LINK)
      return 0;
    const auto& link = reinterpret_cast<const ENLINK&>(header);
    if (link.msg != WM_LBUTTONUP || !onLinkClick)
      return 0;
    LONG length = link.chrg.cpMax - link.chrg.cpMin + 1; // with the terminator
    if (length <= 1)
      return 0;
    std::wstring target(size_t(length), L'\0');
    TEXTRANGEW range{link.chrg, target.data()};
    LRESULT copied = ::SendMessageW(hwnd_, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    if (copied <= 0)
      return 0;
    onLinkClick(FromWide(target.data(), size_t(copied)));
    return 0;
  }

private:
  int DevicePpi() const {
    HDC dc = ::GetDC(hwnd_);
    int ppi = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc)
      ::ReleaseDC(hwnd_, dc);
    return ppi > 0 ? ppi : ui::DefaultPpi;
  }
  void Stream(UINT format, const uint8_t* data, size_t size) {
    ApplyTextColor(); // what the new text inherits
    StreamSource source{data, size};
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    stream.pfnCallback = ReadStream;
    ::SendMessageW(hwnd_, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
    ApplyTextColor();
  }
  void ApplyTextColor() {
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_COLOR;
    format.crTextColor = text_;
    ::SendMessageW(hwnd_, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  }
};

} // namespace

std::unique_ptr<ui::NativeEdit> CreateNativeEdit(HWND parent) {
  auto edit = std::make_unique<Edit>();
  if (!edit->Create(parent))
    return nullptr;
  return edit;
}

std::unique_ptr<ui::NativeRichViewer> CreateNativeRichViewer(HWND parent) {
  auto viewer = std::make_unique<RichViewer>();
  if (!viewer->Create(parent))
    return nullptr;
  return viewer;
}

bool HandleNativeControlMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
  case WM_COMMAND:
    if (ChildWindow* child = ChildWindow::FromHandle(reinterpret_cast<HWND>(lParam))) {
      child->OnCommand(HIWORD(wParam));
      result = 0;
      return true;
    }
    return false;
  case WM_NOTIFY: {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (ChildWindow* child = ChildWindow::FromHandle(header ? header->hwndFrom : nullptr)) {
      result = child->OnNotify(*header);
      return true;
    }
    return false;
  }
  case WM_CTLCOLOREDIT:
  case WM_CTLCOLORSTATIC:
    if (ChildWindow* child = ChildWindow::FromHandle(reinterpret_cast<HWND>(lParam))) {
      result = child->OnControlColor(reinterpret_cast<HDC>(wParam));
      return true;
    }
    return false;
  default:
    return false;
  }
}

} // namespace platform::win32
