// Fuzz target: INI text. The first byte chooses the entry: even loads the rest as a file's
// bytes (LoadFromStream: byte order mark, code page fallback), odd takes it as UTF-16 text
// (LoadFromText). The document read must save and load back to the same document.
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/streams.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TInput input(data, size);
  bool asText = input.Byte() & 1;
  try {
    TZUTIniFile ini;
    if (asText) {
      ini.LoadFromText(input.Utf16());
    } else {
      TMemoryViewStream stream(input.Data(), input.Size());
      ini.LoadFromStream(stream);
    }
    TMemoryStream saved;
    ini.SaveToStream(saved, TZUTTextEncoding::Utf16LE());
    saved.SetPosition(0);
    TZUTIniFile again;
    again.LoadFromStream(saved);
    FUZZ_CHECK(again.Equals(ini));
    for (int i = 0; i < ini.SectionCount(); ++i) {
      const std::u16string& section = ini.SectionName(i);
      TZUTStringList keys;
      ini.ReadKeys(section, keys);
      for (int k = 0; k < keys.Count(); ++k) {
        ini.ReadInteger(section, keys[k], 0);
        ini.ReadRect(section, keys[k], TRect{});
        TMemoryStream bytes;
        ini.ReadStream(section, keys[k], bytes);
      }
    }
  } catch (const Exception&) {
    // Refusing input with an error is a valid outcome; crashes and other exceptions are not.
  }
  return 0;
}
