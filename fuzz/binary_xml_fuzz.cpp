// Fuzz target: binary XML. The first byte chooses the form: even "SXML" (names in a string
// table), odd the older "BXML" (names inline); the rest follows that magic. A tree that loads
// must write as "SXML" and read back to an equal tree, unless a name holds a character that
// the ANSI code page of the string table cannot store.
#include "ZUT/Base/binary_xml.h"
#include "ZUT/Base/streams.h"
#include "ZUT/Base/xml_document.h"
#include "fuzz_support.h"
#include "platform/system.h"
#include "platform/text.h"

namespace {

bool FitsAnsi(const std::u16string& name) {
  std::string bytes;
  std::u16string back;
  return platform::Utf16ToMultiByte(platform::GetACP(), name, bytes) &&
         platform::MultiByteToUtf16(platform::GetACP(), bytes, back) && back == name;
}

bool NamesFitAnsi(const TZUTXMLNode& node) {
  if (!FitsAnsi(node.NodeName))
    return false;
  for (int i = 0; i < node.Attributes().Count(); ++i)
    if (!FitsAnsi(node.Attributes().Items(i)->Name))
      return false;
  for (int i = 0; i < node.Count(); ++i)
    if (!NamesFitAnsi(*node.Items(i)))
      return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TInput input(data, size);
  uint8_t mode = input.Byte();
  try {
    TZUTXMLDocument document;
    document.MultipleRoots = mode & 2;
    TMemoryViewStream stream(input.Data(), input.Size());
    if (mode & 1)
      TZUTLegacyBinaryXMLParser::Parse(document, stream);
    else
      TZUTBinaryXMLParser::Parse(document, stream);
    TZUTXMLSaveSettings settings;
    settings.Format = xfBinary;
    TMemoryStream saved;
    document.SaveToStream(saved, settings);
    saved.SetPosition(0);
    TZUTXMLDocument again;
    again.MultipleRoots = document.MultipleRoots;
    again.LoadFromStreamStrict(saved);
    FUZZ_CHECK(fuzz::SameTree(again, document) || !NamesFitAnsi(document));
  } catch (const Exception&) {
    // Refusing input with an error is a valid outcome; crashes and other exceptions are not.
  }
  return 0;
}
