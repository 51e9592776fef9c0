// Slicing by 8: eight table look-ups per eight bytes instead of eight dependent shifts, which
// is what lets the package CRC keep up with the decoder.
#include "ZUT/Base/hash_crc32.h"

#include <array>

namespace {

constexpr uint32_t Polynomial = 0x04C11DB7u;

using Tables = std::array<std::array<uint32_t, 256>, 8>;

// tables[0][i] is the register after shifting i << 24 eight times through the polynomial;
// tables[k][i] is tables[0][i] followed by k more zero bytes.
constexpr Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit)
      r = (r & 0x80000000u) ? (r << 1) ^ Polynomial : r << 1;
    t[0][i] = r;
  }
  for (size_t k = 1; k < 8; ++k)
    for (uint32_t i = 0; i < 256; ++i)
      t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
  return t;
}

constexpr Tables tables = MakeTables();

uint32_t LoadBigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

} // namespace

void TZUTHashCRC32::Update(const void* data, size_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t crc = crc_;
  for (; count >= 8; p += 8, count -= 8) {
    uint32_t high = crc ^ LoadBigEndian32(p);
    crc = tables[7][high >> 24] ^ tables[6][(high >> 16) & 0xFF] ^ tables[5][(high >> 8) & 0xFF] ^
          tables[4][high & 0xFF] ^ tables[3][p[4]] ^ tables[2][p[5]] ^ tables[1][p[6]] ^
          tables[0][p[7]];
  }
  for (; count > 0; ++p, --count)
    crc = tables[0][(crc >> 24) ^ *p] ^ (crc << 8);
  crc_ = crc;
}

void TZUTHashCRC32::Update(TStream& stream) {
  const uint8_t* memory = nullptr;
  if (auto* m = dynamic_cast<TMemoryStream*>(&stream))
    memory = m->Memory();
  else if (auto* v = dynamic_cast<TMemoryViewStream*>(&stream))
    memory = v->Memory();
  if (memory) {
    int64_t position = stream.Position();
    int64_t size = stream.Size();
    if (position < size) {
      Update(memory + position, static_cast<size_t>(size - position));
      stream.SetPosition(size);
    }
    return;
  }
  uint8_t block[256];
  while (size_t n = stream.Read(block, sizeof(block)))
    Update(block, n);
}

uint32_t TZUTHashCRC32::Calculate(const void* data, size_t count) {
  TZUTHashCRC32 hash;
  hash.Update(data, count);
  return hash.Finalize();
}

uint32_t TZUTHashCRC32::Calculate(TStream& stream) {
  TZUTHashCRC32 hash;
  hash.Update(stream);
  return hash.Finalize();
}
