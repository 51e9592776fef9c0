// Fuzz target: text XML. The first byte chooses the load: bit 0 strict or lenient, bit 1 a
// given code page (Windows-1251) instead of detection, bit 2 several top-level elements. A tree
// that loads must save as text and load back to an equal tree.
#include "ZUT/Base/streams.h"
#include "ZUT/Base/xml_document.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TInput input(data, size);
  uint8_t mode = input.Byte();
  std::optional<unsigned> codePage;
  if (mode & 2)
    codePage = 1251;
  try {
    TZUTXMLDocument document;
    document.MultipleRoots = mode & 4;
    TMemoryViewStream stream(input.Data(), input.Size());
    if (mode & 1)
      document.LoadFromStreamStrict(stream, codePage);
    else
      document.LoadFromStream(stream, codePage);
    TMemoryStream saved;
    document.SaveToStream(saved, TZUTXMLSaveSettings{});
    saved.SetPosition(0);
    TZUTXMLDocument again;
    again.MultipleRoots = document.MultipleRoots;
    again.LoadFromStreamStrict(saved);
    FUZZ_CHECK(fuzz::SameTree(again, document));
  } catch (const Exception&) {
    // Refusing input with an error is a valid outcome; crashes and other exceptions are not.
  }
  return 0;
}
