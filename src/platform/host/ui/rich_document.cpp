// Host backend: the rich viewer's document, from the RTF reader's.
#include "platform/host/ui/rich_document.h"

#include "platform/host/rtf_reader.h"
#include "platform/ui/font.h"

namespace platform::ui::host {
namespace {

// keepFormat: the runs keep the document's own sizes; plain text takes the viewer's.
RichDocument FromRtf(const platform::host::RtfDocument& rtf, bool keepFormat) {
  RichDocument document;
  for (const platform::host::RtfParagraph& paragraph : rtf.Paragraphs) {
    RichParagraph out;
    for (const platform::host::RtfRun& run : paragraph.Runs) {
      const platform::host::RtfCharFormat& f = run.Format;
      RichRun r;
      r.text = run.Text;
      r.style = uint8_t((f.Bold ? FontBold : 0) | (f.Italic ? FontItalic : 0) |
                        (f.Underline ? FontUnderline : 0));
      r.halfPoints = keepFormat ? f.SizeHalfPoints : 0;
      r.face = f.Font;
      r.color = f.Color
                    ? MakeColor(uint8_t(*f.Color >> 16), uint8_t(*f.Color >> 8), uint8_t(*f.Color))
                    : ColorNone;
      r.link = f.Link;
      out.runs.push_back(std::move(r));
    }
    if (out.runs.empty())
      out.runs.push_back({});
    document.paragraphs.push_back(std::move(out));
  }
  return document;
}

} // namespace

RichDocument RtfToRichDocument(std::span<const uint8_t> rtf) {
  std::string_view bytes(reinterpret_cast<const char*>(rtf.data()), rtf.size());
  return FromRtf(platform::host::ReadRtf(bytes), true);
}

RichDocument PlainTextDocument(std::u16string_view text) {
  return FromRtf(platform::host::PlainTextDocument(text), false);
}

} // namespace platform::ui::host
