#include "core/package/lzma_stream.h"
#include "package_fixture.h"
#include "support/scratch_folder.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <lzma.h>

using namespace package_test;

namespace {

// A raw LZMA1 stream written by liblzma itself with the given settings, properties header
// first; with endMarker the stream ends with an end-of-payload marker.
Bytes ForeignStream(const Bytes& data, uint32_t lc, uint32_t lp, uint32_t pb, uint32_t dict,
                    bool endMarker) {
  lzma_options_lzma o{};
  lzma_lzma_preset(&o, 1);
  o.lc = lc;
  o.lp = lp;
  o.pb = pb;
  o.dict_size = dict;
  o.ext_flags = endMarker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
  lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &o}, {LZMA_VLI_UNKNOWN, nullptr}};
  Bytes out(5 + data.size() * 2 + 1024, '\0');
  EXPECT_EQ(lzma_properties_encode(filters, reinterpret_cast<uint8_t*>(out.data())), LZMA_OK);
  size_t outPos = 5;
  EXPECT_EQ(lzma_raw_buffer_encode(filters, nullptr, reinterpret_cast<const uint8_t*>(data.data()),
                                   data.size(), reinterpret_cast<uint8_t*>(out.data()), &outPos,
                                   out.size()),
            LZMA_OK);
  out.resize(outPos);
  return out;
}

// A stream that takes nothing.
class FullStream : public TStream {
public:
  size_t Read(void*, size_t) override { return 0; }
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }
};

} // namespace

TEST(LzmaStream, ReaderAcceptsAnyValidPropertiesAndATrailingEndMarker) {
  Bytes data = MixedData(200000, 11);
  struct Case {
    uint32_t lc, lp, pb, dict;
    bool endMarker;
  } cases[] = {{3, 0, 2, 1 << 22, true},
               {0, 4, 0, 1 << 16, false},
               {4, 0, 4, 4096, false},
               {0, 0, 0, 3 << 20, true}};
  for (const Case& c : cases) {
    Bytes payload = data + Bytes("\0\0\0\0\4\0\0\0", 8); // files' data, then an empty table
    Bytes raw = ForeignStream(payload, c.lc, c.lp, c.pb, c.dict, c.endMarker);
    auto reader = Read(WrapStream(raw, TZUTHashCRC32::Calculate(payload.data(), payload.size()),
                                  uint32_t(payload.size())));
    EXPECT_EQ(reader->Data().View().substr(0, data.size()), data) << c.lc << c.lp << c.pb;
  }
  // A dictionary larger than the data (here the largest the header can state) is fine.
  Bytes raw = RawStream(BuildPackage({{u"a", data}}));
  SetLE32(raw, 1, 0xFFFFFFFFu);
  Bytes payload(Read(BuildPackage({{u"a", data}}))->Data().View());
  auto reader = Read(WrapStream(raw, TZUTHashCRC32::Calculate(payload.data(), payload.size()),
                                uint32_t(payload.size())));
  EXPECT_EQ(reader->Data().View(), payload);
}

TEST(LzmaStream, DecoderStopsAtTheKnownLength) {
  Bytes data = MixedData(100000, 12);
  TMemoryViewStream source(data.data(), data.size());
  TMemoryStream raw;
  ASSERT_EQ(LzmaCompressStream(source, raw, 4, {}), lzmaOK);

  for (uint64_t expected : {uint64_t(100000), uint64_t(99999), uint64_t(1)}) {
    TMemoryViewStream in(raw.Memory(), size_t(raw.Size()));
    TMemoryStream out;
    LzmaDecompressStream(in, out, {}, expected);
    EXPECT_EQ(out.View(), Bytes(data).substr(0, expected));
  }
  TMemoryViewStream in(raw.Memory(), size_t(raw.Size()));
  TMemoryStream out;
  EXPECT_EQ(LzmaDecompressStream(in, out, {}, 100001), lzmaErrorData);
  EXPECT_EQ(out.View(), data);
}

TEST(LzmaStream, CodecErrorsCarryTheirCode) {
  Bytes data = "some bytes";
  TMemoryViewStream source(data.data(), data.size());
  FullStream full;
  EXPECT_EQ(LzmaCompressStream(source, full, 4, {}), lzmaErrorWrite);
  try {
    RaiseLzmaError(lzmaErrorWrite);
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "LZMA Error (9)");
  }
  EXPECT_NO_THROW(RaiseLzmaError(lzmaOK));

  // A first byte above (4 * 5 + 4) * 9 + 8 is no LZMA header at all: damaged data. lc + lp
  // above 4 is valid LZMA1 that liblzma cannot decode.
  for (auto [first, result] :
       {std::pair<char, int>{'\xE1', lzmaErrorData}, {'\x67', lzmaErrorUnsupported}}) {
    Bytes header = first + Bytes("\0\0\x40\0\0\0\0\0\0", 9);
    TMemoryViewStream in(header.data(), header.size());
    TMemoryStream out;
    EXPECT_EQ(LzmaDecompressStream(in, out, {}, 5), result);
  }
  try {
    Read(WrapStream(Bytes("\x67\0\0\x40\0", 5) + Bytes(20, '\0'), 0, 8));
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "LZMA Error (4)");
  }
}

// An independent decoder (Python's lzma module, raw LZMA1) reads our unscrambled stream.
TEST(LzmaStream, PythonDecodesTheUnscrambledStream) {
  if (std::system("python3 -c 'import lzma' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3 with lzma is not available";
  ScratchFolder dir("kova-lzma");
  std::string base = dir.Path().string();
  Bytes data = MixedData(700000, 13);
  Bytes package = BuildPackage({{u"one", data}, {u"two", "2"}}, 6);
  std::ofstream(base + "/p.ipk", std::ios::binary) << package;
  const char* script = R"(
import lzma, sys
package = open(sys.argv[1], 'rb').read()
key = b'7305926184'
raw = bytes(b ^ key[i % 10] for i, b in enumerate(package[12:]))
lclppb, dict_size = raw[0], int.from_bytes(raw[1:5], 'little')
filters = [{'id': lzma.FILTER_LZMA1, 'dict_size': dict_size, 'lc': lclppb % 9,
            'lp': lclppb // 9 % 5, 'pb': lclppb // 45}]
payload = lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=filters).decompress(raw[5:])
# Without an end marker a decoder that is not told the length may run on into the encoder's
# flush bytes; the header's length says where the payload ends.
length = int.from_bytes(package[8:12], 'little')
assert len(payload) >= length, len(payload)
open(sys.argv[2], 'wb').write(payload[:length])
)";
  std::ofstream(base + "/check.py") << script;
  ASSERT_EQ(
      std::system(("python3 " + base + "/check.py " + base + "/p.ipk " + base + "/out").c_str()),
      0);
  std::ifstream in(base + "/out", std::ios::binary);
  Bytes decoded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(decoded, Bytes(Read(package)->Data().View()));
  EXPECT_EQ(decoded.substr(0, data.size()), data);
}
