// Access keys of captions: a caption's "&" marks the next character as the letter that Alt with
// it presses, shown underlined ("&&" is a literal "&"). The controls draw and answer it; where a
// caption is quoted as plain text (the summary of the chosen options) only the text is kept.
#pragma once

#include <string>
#include <string_view>

namespace zut {

struct AccessKeyText {
  std::u16string text; // without the markers
  char16_t key = 0;    // upper case, 0 for none
  int keyIndex = -1;   // position in text of the underlined character
};

AccessKeyText ParseAccessKey(std::u16string_view caption);

} // namespace zut
