#include "toolkit/skin/skin_colors.h"

#include "ZUT/Base/strings.h"

#include <array>

namespace zut::skin {
namespace {

struct NamedColor {
  std::u16string_view name;
  TAlphaColor value;
};

// The standard colours the default skins and hand-written collections use. The first name of a
// value is the one written back.
constexpr std::array<NamedColor, 19> namedColors = {{
    {u"claNull", claNull},       {u"claBlack", 0xFF000000},  {u"claWhite", 0xFFFFFFFF},
    {u"claGray", 0xFF808080},    {u"claSilver", 0xFFC0C0C0}, {u"claMaroon", 0xFF800000},
    {u"claNavy", 0xFF000080},    {u"claYellow", 0xFFFFFF00}, {u"claWhitesmoke", 0xFFF5F5F5},
    {u"claRed", 0xFFFF0000},     {u"claGreen", 0xFF008000},  {u"claLime", 0xFF00FF00},
    {u"claBlue", 0xFF0000FF},    {u"claOlive", 0xFF808000},  {u"claPurple", 0xFF800080},
    {u"claTeal", 0xFF008080},    {u"claAqua", 0xFF00FFFF},   {u"claFuchsia", 0xFFFF00FF},
    {u"claDefault", claDefault},
}};

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9')
    return c - u'0';
  if (c >= u'a' && c <= u'f')
    return c - u'a' + 10;
  if (c >= u'A' && c <= u'F')
    return c - u'A' + 10;
  return -1;
}

std::u16string EightDigits(TAlphaColor color) {
  return zut::IntToHex(color, 8);
}

} // namespace

std::optional<TAlphaColor> ColorFromIdent(std::u16string_view ident) {
  if (ident.size() == 9 && (ident[0] == u'x' || ident[0] == u'X')) {
    TAlphaColor value = 0;
    for (char16_t c : ident.substr(1)) {
      int digit = HexDigit(c);
      if (digit < 0)
        return std::nullopt;
      value = (value << 4) | static_cast<TAlphaColor>(digit);
    }
    return value;
  }
  for (const NamedColor& named : namedColors)
    if (zut::SameTextAscii(named.name, ident))
      return named.value;
  return std::nullopt;
}

std::u16string ColorToIdent(TAlphaColor color) {
  for (const NamedColor& named : namedColors)
    if (named.value == color)
      return std::u16string(named.name);
  return u"x" + EightDigits(color);
}

std::u16string ColorToDisplayText(TAlphaColor color) {
  if (color == claNull)
    return u"None";
  if (color == claDefault)
    return u"Default";
  return EightDigits(color);
}

} // namespace zut::skin
