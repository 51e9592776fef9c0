// Fuzz target: a skin collection's component stream ("TPF0"), read into a collection. A stream
// that loads must save and load back to the same bytes, and every resource must answer its
// value (reference chains end, whatever the stream links).
#include "fuzz_support.h"
#include "toolkit/skin/resource_collection.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    ReadComponentStream(bytes);
  } catch (const Exception&) {
  }
  TZUTCustomResourceCollection collection;
  try {
    collection.LoadFromStream(bytes);
  } catch (const Exception&) {
    FUZZ_CHECK(collection.Count() == 0); // a failed load keeps what was there: nothing
    return 0;
  }
  for (int i = 0; i < collection.Count(); ++i) {
    TZUTResource* resource = collection.Items(i).Resource();
    if (auto* color = dynamic_cast<TZUTResourceColor*>(resource))
      color->Value();
    else if (auto* font = dynamic_cast<TZUTResourceFont*>(resource))
      font->Color(), font->Name(), font->Height();
    else if (auto* margins = dynamic_cast<TZUTResourceMargins*>(resource))
      margins->Value();
    else if (auto* integer = dynamic_cast<TZUTResourceInteger*>(resource))
      integer->Value();
  }
  std::string saved = collection.SaveToStream();
  TZUTCustomResourceCollection again;
  again.LoadFromStream(saved);
  FUZZ_CHECK(again.SaveToStream() == saved);
  return 0;
}
