// Helpers for the package tests: build packages in memory, take their compressed stream
// apart, and wrap hand-made payloads or streams in a package header.
#pragma once

#include "ZUT/Base/hash_crc32.h"
#include "core/package/lzma_stream.h"
#include "core/package/setup_package.h"

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace package_test {

using Bytes = std::string;

struct File {
  std::u16string name;
  Bytes data;
};

inline Bytes BuildPackage(const std::vector<File>& files, int level = 4,
                          std::u16string key = std::u16string(SetupPackageKey)) {
  TSetupPackageBuilder builder(std::move(key));
  for (const File& f : files) {
    TMemoryViewStream source(f.data.data(), f.data.size());
    builder.AddFile(source, f.name);
  }
  TMemoryStream out;
  builder.Commit(out, level);
  return Bytes(out.View());
}

inline uint32_t LE32(const Bytes& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

inline void SetLE32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = char(v >> (8 * i));
}

// XORs with the package key, as scrambling and unscrambling both do.
inline Bytes Scramble(Bytes bytes) {
  TSetupKey key(SetupPackageKey);
  key.Transform(bytes.data(), bytes.size());
  return bytes;
}

// The unscrambled compressed stream of a package (properties header first).
inline Bytes RawStream(const Bytes& package) {
  return Scramble(package.substr(12));
}

// A package around a given compressed stream, with the given header fields.
inline Bytes WrapStream(const Bytes& raw, uint32_t crc, uint32_t length) {
  Bytes header = "IPK5" + Bytes(8, '\0');
  SetLE32(header, 4, crc);
  SetLE32(header, 8, length);
  return header + Scramble(raw);
}

// A package around a hand-made payload, with a correct CRC and length.
inline Bytes WrapPayload(const Bytes& payload, int level = 4) {
  TMemoryViewStream source(payload.data(), payload.size());
  TMemoryStream raw;
  RaiseLzmaError(LzmaCompressStream(source, raw, level, {}));
  return WrapStream(Bytes(raw.View()), TZUTHashCRC32::Calculate(payload.data(), payload.size()),
                    static_cast<uint32_t>(payload.size()));
}

inline std::unique_ptr<TSetupPackageReader> Read(const Bytes& package) {
  TMemoryViewStream source(package.data(), package.size());
  return std::make_unique<TSetupPackageReader>(source);
}

// Half text that compresses well, half noise that does not.
inline Bytes MixedData(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes data(size, '\0');
  for (size_t i = 0; i < size; ++i)
    data[i] = (i / 4096) % 2 ? char(random()) : "lorem ipsum dolor sit amet "[i % 27];
  return data;
}

} // namespace package_test
