// Host backend: the rich viewer's document and its reader hook.
#include "platform/host/ui/rich_document.h"

namespace platform::ui::host {
namespace {

RtfReader& Reader() {
  static RtfReader reader;
  return reader;
}

} // namespace

void SetRtfReader(RtfReader reader) {
  Reader() = std::move(reader);
}

const RtfReader& GetRtfReader() {
  return Reader();
}

RichDocument PlainTextDocument(std::u16string_view text) {
  RichDocument document;
  size_t start = 0;
  for (;;) {
    size_t end = text.find_first_of(u"\r\n", start);
    RichParagraph paragraph;
    paragraph.runs.push_back({std::u16string(text.substr(start, end - start))});
    document.paragraphs.push_back(std::move(paragraph));
    if (end == std::u16string_view::npos)
      break;
    start = end + 1;
    if (text[end] == u'\r' && start < text.size() && text[start] == u'\n')
      ++start;
  }
  return document;
}

} // namespace platform::ui::host
