#include "gallery_form.h"

#include "toolkit/controls/button.h"
#include "toolkit/controls/check_box.h"
#include "toolkit/controls/edit.h"
#include "toolkit/controls/formatted_label.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/image_combo_box.h"
#include "toolkit/controls/label.h"
#include "toolkit/controls/memo.h"
#include "toolkit/controls/progress_bar.h"

#include <string>

namespace gallery {

using namespace zut::ui;

namespace {

zut::ui::TFormOptions GalleryOptions() {
  TFormOptions options;
  options.className = u"TGalleryForm";
  options.caption = u"Toolkit gallery";
  options.clientSize = {760, 560};
  return options;
}

// A picture drawn here, so that the gallery needs no file: a diagonal gradient with a
// transparent corner.
platform::ui::Image Swatch(int width, int height, uint32_t from, uint32_t to) {
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int t = (x + y) * 255 / std::max(1, width + height - 2);
      auto mix = [t](uint32_t a, uint32_t b, int shift) {
        int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        return uint32_t(ca + (cb - ca) * t / 255) << shift;
      };
      uint32_t alpha = (x + y < width / 3) ? 0x00u : 0xFFu;
      pixels[size_t(y) * size_t(width) + size_t(x)] =
          (alpha << 24) | mix(from, to, 16) | mix(from, to, 8) | mix(from, to, 0);
    }
  return platform::ui::Image::FromStraightArgb(width, height, pixels);
}

constexpr char kLicence[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Segoe UI;}}{\\colortbl;\\red217\\green99\\blue0;}"
    "\\f0\\fs18{\\b Licence agreement}\\par The rich viewer shows {\\i RTF} with "
    "{\\cf1 colours}, {\\ul underlines} and sizes: {\\fs28 large} and {\\fs14 small}.\\par "
    "\\u1055?\\u1088?\\u1080?\\u1074?\\u1077?\\u1090? \\u8212? Cyrillic through \\\\u "
    "escapes.\\par}";

} // namespace

TGalleryForm::TGalleryForm() : TZUTForm(GalleryOptions()) {
  int x = 16, y = 16;
  auto label = [&](std::u16string caption, int left, int top, int width) -> TZUTLabel& {
    TZUTLabel& l = Add<TZUTLabel>();
    l.SetCaption(std::move(caption));
    l.SetBounds(left, top, width, 18);
    return l;
  };

  // Column 1: buttons, boxes, labels.
  label(u"Buttons", x, y, 200).SetFontStyle(platform::ui::FontBold);
  const std::pair<const char16_t*, const char16_t*> buttons[] = {{u"bNormal", u"&Normal"},
                                                                 {u"bDefault", u"&Default"},
                                                                 {u"bHover", u"&Hover"},
                                                                 {u"bPressed", u"&Pressed"},
                                                                 {u"bDisabled", u"D&isabled"}};
  int row = 0;
  for (auto [name, caption] : buttons) {
    TZUTButton& b = Add<TZUTButton>();
    b.SetName(name);
    b.SetCaption(caption);
    b.SetBounds(x + (row % 2) * 128, y + 24 + (row / 2) * 32, 121, 25);
    b.SetHint(u"A hint of the button");
    if (row == 1)
      b.SetDefault(true);
    if (row == 4)
      b.SetEnabled(false);
    ++row;
  }
  y += 24 + 3 * 32 + 8;

  label(u"Check boxes and radio boxes", x, y, 240).SetFontStyle(platform::ui::FontBold);
  y += 24;
  const std::pair<const char16_t*, int> checks[] = {
      {u"Unchecked", 0}, {u"&Checked", 1}, {u"Disabled", 2}, {u"Off, checked", 3}};
  for (auto [caption, state] : checks) {
    TZUTCheckBox& c = Add<TZUTCheckBox>();
    c.SetCaption(caption);
    c.SetBounds(x, y, 124, 17);
    c.SetChecked((state & 1) != 0);
    c.SetEnabled(state < 2);
    TZUTRadioBox& r = Add<TZUTRadioBox>();
    r.SetCaption(caption);
    r.SetBounds(x + 128, y, 124, 17);
    r.SetGroupIndex(state < 2 ? 0 : state);
    r.SetChecked((state & 1) != 0);
    r.SetEnabled(state < 2);
    y += 22;
  }
  TZUTCheckBox& wrapped = Add<TZUTCheckBox>();
  wrapped.SetCaption(u"A check box whose caption is long enough to wrap onto a second line");
  wrapped.SetWordWrap(true);
  wrapped.SetBounds(x, y, 240, 32);
  y += 40;

  label(u"Labels", x, y, 240).SetFontStyle(platform::ui::FontBold);
  y += 22;
  label(u"A plain label", x, y, 240);
  y += 20;
  TZUTLabel& link = label(u"A link to the home page", x, y, 240);
  link.SetURL(u"https://www.example.org/");
  y += 20;
  label(u"A disabled label", x, y, 240).SetEnabled(false);
  y += 20;
  TZUTLabel& wrap =
      label(u"A label that wraps its words when the text is wider than the label.", x, y, 240);
  wrap.SetWordWrap(true);
  wrap.SetBounds(x, y, 240, 34);
  y += 38;
  TZUTValidationLabel& warning = Add<TZUTValidationLabel>();
  warning.SetCaption(u"A warning with its icon");
  warning.SetFontStyle(platform::ui::FontBold);
  warning.SetBounds(x, y, 240, 18);
  y += 24;
  TZUTLabel& russian = label(u"Русский текст и Ελληνικά", x, y, 240);
  (void)russian;

  // Column 2: edits, progress, images, combo.
  x = 272;
  y = 16;
  label(u"Edits", x, y, 200).SetFontStyle(platform::ui::FontBold);
  TZUTEdit& path = Add<TZUTEdit>();
  path.SetName(u"PathEdit");
  path.SetBounds(x, y + 24, 230, 23);
  path.SetText(u"C:\\Program Files\\KOVA\\");
  path.AddButton(u"...");
  TZUTEdit& disabled = Add<TZUTEdit>();
  disabled.SetBounds(x, y + 54, 230, 23);
  disabled.SetText(u"Disabled");
  disabled.SetEnabled(false);
  y += 90;

  label(u"Progress", x, y, 200).SetFontStyle(platform::ui::FontBold);
  y += 24;
  for (int position : {0, 40, 100}) {
    TZUTProgressBar& bar = Add<TZUTProgressBar>();
    bar.SetBounds(x, y, 230, 18);
    bar.SetPosition(position);
    y += 26;
  }
  y += 4;

  label(u"Image and image combo box", x, y, 230).SetFontStyle(platform::ui::FontBold);
  y += 24;
  TZUTImage& image = Add<TZUTImage>();
  image.SetBounds(x, y, 64, 48);
  image.SetPicture(Swatch(64, 48, 0xFFDE8C33, 0xFF2A2A2A));
  TZUTImage& fitted = Add<TZUTImage>();
  fitted.SetBounds(x + 72, y, 96, 48);
  fitted.SetFit(TZUTImage::TFit::Proportional);
  fitted.SetPicture(Swatch(32, 32, 0xFF0078D4, 0xFFFFFFFF));
  y += 56;
  TZUTImageComboBox& combo = Add<TZUTImageComboBox>();
  combo.SetName(u"cbLanguage");
  combo.SetBounds(x, y, 230, 24);
  const std::pair<const char16_t*, std::pair<uint32_t, uint32_t>> languages[] = {
      {u"Deutsch", {0xFF000000, 0xFFFFCC00}},
      {u"English", {0xFF012169, 0xFFC8102E}},
      {u"Русский", {0xFFFFFFFF, 0xFF0039A6}}};
  for (auto [name, colours] : languages) {
    int picture = combo.AddImage(Swatch(16, 16, colours.first, colours.second));
    combo.InsertItem(-1, {name, picture, 0});
  }
  combo.SetItemIndex(1);
  y += 34;

  // Column 3: formatted text, memo, rich viewer.
  x = 520;
  y = 16;
  label(u"Formatted label", x, y, 220).SetFontStyle(platform::ui::FontBold);
  TZUTFormattedLabel& formatted = Add<TZUTFormattedLabel>();
  formatted.SetCaption(
      u"[b]Bold[/b], [i]italic[/i], [color=Red]red[/color], [size=12]12 pt[/size], "
      u"[url=https://www.example.org/]a link[/url], www.example.org and mail@example.org");
  formatted.SetBounds(x, y + 24, 224, 76);
  y += 110;

  label(u"Memo", x, y, 220).SetFontStyle(platform::ui::FontBold);
  TZUTMemo& memo = Add<TZUTMemo>();
  memo.SetBounds(x, y + 24, 224, 96);
  std::u16string lines;
  for (int i = 1; i <= 12; ++i)
    lines += u"Line " + std::u16string(1, char16_t(u'0' + i / 10)) +
             std::u16string(1, char16_t(u'0' + i % 10)) + u" of an error list\n";
  memo.SetText(lines);
  y += 130;

  label(u"Rich viewer", x, y, 220).SetFontStyle(platform::ui::FontBold);
  TZUTRichViewer& viewer = Add<TZUTRichViewer>();
  viewer.SetBounds(x, y + 24, 224, 150);
  std::string_view rtf(kLicence);
  viewer.LoadRtf({reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()});
}

void TGalleryForm::ShowInteractiveStates() {
  auto centre = [this](const char16_t* name) { return FindControl(name)->ScreenBounds().Center(); };
  using platform::ui::MouseEvent;
  // Press "Pressed" and keep it down (the form captures the mouse for it); then the pointer
  // over "Hover". With the capture held, hover shows only on the pressed button, so the press
  // is released first, outside the button, which cancels its click.
  OnMouse({MouseEvent::Kind::Move, centre(u"bHover"), platform::ui::MouseButton::None, 0, 0});
  if (auto* pressed = dynamic_cast<TZUTButton*>(FindControl(u"bPressed")))
    pressed->OnMouseDown({MouseEvent::Kind::Down, {4, 4}, platform::ui::MouseButton::Left, 0, 0});
}

} // namespace gallery
