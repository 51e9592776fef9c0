// Fuzz target: the markup of formatted labels. The first byte chooses the detectors (one bit
// each), the rest is UTF-16 text. The blocks must cover the source in order without gaps,
// and a text block must hold exactly its stretch of the source.
#include "fuzz_support.h"
#include "toolkit/text/markup_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TInput input(data, size);
  const uint8_t bits = input.Byte();
  TZUTMarkupImportOptions options;
  options.DetectEmails = bits & 1;
  options.DetectTimeCodes = bits & 2;
  options.DetectURLs = bits & 4;
  options.BackslashNewLine = bits & 8;
  options.ParseTags = bits & 16;
  const std::u16string text = input.Utf16();
  size_t covered = 0;
  for (const TZUTMarkupBlock& block : zut::ImportMarkup(text, options)) {
    FUZZ_CHECK(block.Start == covered);
    FUZZ_CHECK(block.Length <= text.size() - block.Start);
    if (block.Kind == TZUTMarkupBlockKind::Text)
      FUZZ_CHECK(block.Length > 0 && text.compare(block.Start, block.Length, block.Text) == 0);
    covered += block.Length;
    zut::DescribeMarkupBlock(block);
  }
  FUZZ_CHECK(covered == text.size());
  return 0;
}
