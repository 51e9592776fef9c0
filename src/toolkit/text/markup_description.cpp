#include "toolkit/text/markup_description.h"

#include "ZUT/Base/strings.h"
#include "platform/text.h"

#include <charconv>
#include <string_view>

namespace zut {

std::u16string DescribeMarkupBlock(const TZUTMarkupBlock& block) {
  using enum TZUTMarkupBlockKind;
  static constexpr std::u16string_view styleNames[] = {u"bold", u"italic", u"underline", u"strike"};
  std::u16string line;
  switch (block.Kind) {
  case Text:
    return u"text \"" + block.Text + u"\"";
  case Space:
    return u"space";
  case LineBreak:
    return u"break";
  case FontStyle:
    line = styleNames[static_cast<int>(block.Style)];
    break;
  case FontColor:
    line = u"color";
    break;
  case FillColor:
    line = u"backcolor";
    break;
  case FontSize:
    line = u"size";
    break;
  case Big:
    line = u"big";
    break;
  case Small:
    line = u"small";
    break;
  case Hyperlink:
    line = u"link";
    break;
  }
  line += block.Include ? u" +" : u" -";
  if (!block.Include)
    return line;
  if (block.Kind == FontColor || block.Kind == FillColor)
    line += block.Color ? u" #" + IntToHex(*block.Color, 6) : u" none";
  else if (block.Kind == FontSize) {
    char number[32];
    auto result = std::to_chars(number, number + sizeof number, block.Size);
    line += block.SizeInPoints ? u" " : u" x";
    line += FromAscii(std::string_view(number, result.ptr - number));
  } else if (block.Kind == Hyperlink)
    line += u" " + block.Text;
  return line;
}

} // namespace zut
