// Fuzz target: the package reader. The first byte chooses what the rest is:
//   even: a package file as it would be attached to the setup;
//   odd:  a payload (file data, table, table length), which the target first packs with a
//         valid header, CRC and scrambled LZMA stream, so that the table and extraction are
//         reached without the fuzzer having to forge a CRC.
// Every listed file must then extract with exactly its size.
#include "ZUT/Base/hash_crc32.h"
#include "core/package/lzma_stream.h"
#include "core/package/setup_package.h"
#include "fuzz_support.h"

#include <cstring>
#include <memory>

namespace {

void Pack(const uint8_t* payload, size_t size, TMemoryStream& package) {
  uint8_t header[12] = {'I', 'P', 'K', '5'};
  uint32_t crc = TZUTHashCRC32::Calculate(payload, size);
  for (int i = 0; i < 4; ++i) {
    header[4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    header[8 + i] = static_cast<uint8_t>(size >> (8 * i));
  }
  package.WriteBuffer(header, sizeof(header));
  TSetupKey key(SetupPackageKey);
  TMemoryViewStream source(payload, size);
  int result = LzmaCompressStream(
      source, package, 0, [&key](uint8_t* buffer, size_t count) { key.Transform(buffer, count); });
  FUZZ_CHECK(result == lzmaOK);
  package.SetPosition(0);
}

void ReadPackage(TStream& stream) {
  TSetupPackageReader package(stream);
  for (int i = 0; i < package.Files().Count(); ++i) {
    const TSetupPackageFileTableItem& item = package.Files().Items(i);
    std::unique_ptr<TMemoryViewStream> view;
    FUZZ_CHECK(package.ViewFile(item.Name, view));
    std::unique_ptr<TMemoryStream> copy;
    FUZZ_CHECK(package.ExtractFile(item.Name, copy));
    FUZZ_CHECK(copy->Size() == view->Size());
    std::vector<uint8_t> bytes(static_cast<size_t>(view->Size()));
    view->ReadBuffer(bytes.data(), bytes.size());
    FUZZ_CHECK(bytes.empty() || std::memcmp(bytes.data(), copy->Memory(), bytes.size()) == 0);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TInput input(data, size);
  bool wrap = input.Byte() & 1;
  try {
    if (wrap) {
      TMemoryStream package;
      Pack(input.Data(), input.Size(), package);
      ReadPackage(package);
    } else {
      TMemoryViewStream package(input.Data(), input.Size());
      ReadPackage(package);
    }
  } catch (const Exception&) {
    // A damaged package is refused with an error; that is the expected outcome.
  }
  return 0;
}
