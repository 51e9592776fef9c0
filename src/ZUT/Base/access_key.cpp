#include "ZUT/Base/access_key.h"

namespace zut {

AccessKeyText ParseAccessKey(std::u16string_view caption) {
  AccessKeyText out;
  out.text.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    char16_t c = caption[i];
    if (c == u'&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != u'&' && out.key == 0) {
        const char16_t key = caption[i];
        out.key = key >= u'a' && key <= u'z' ? char16_t(key - 32) : key;
        out.keyIndex = int(out.text.size());
      }
      out.text.push_back(caption[i]);
      continue;
    }
    out.text.push_back(c);
  }
  return out;
}

} // namespace zut
