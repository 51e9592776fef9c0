// Fuzz target: the host's RTF reader. The input is the bytes of a document; reading must end
// for every input, with no run of empty text and with the text the control would hold.
#include "fuzz_support.h"
#include "platform/host/rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const platform::host::RtfDocument document = platform::host::ReadRtf(bytes);
  size_t length = 0;
  for (const auto& paragraph : document.Paragraphs)
    for (const auto& run : paragraph.Runs) {
      FUZZ_CHECK(!run.Text.empty());
      FUZZ_CHECK(run.Format.SizeHalfPoints > 0);
      length += run.Text.size();
    }
  const std::u16string text = document.Text();
  FUZZ_CHECK(text.size() ==
             length + (document.Paragraphs.empty() ? 0 : document.Paragraphs.size() - 1));
  return 0;
}
