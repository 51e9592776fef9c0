// Two ways to the same register: carry-less multiplication (PCLMULQDQ) folds 64 bytes per
// step where the CPU has it, and slicing by 8 (eight table look-ups per eight bytes) does the
// rest and runs everywhere else. Both keep up with the package decoder with room to spare.
#include "ZUT/Base/hash_crc32.h"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KOVA_CRC32_CLMUL 1
#endif

namespace {

// The generator with its x^32 term.
constexpr uint64_t Generator = 0x104C11DB7u;

using Tables = std::array<std::array<uint32_t, 256>, 8>;

// tables[0][i] is the register after shifting i << 24 eight times through the polynomial;
// tables[k][i] is tables[0][i] followed by k more zero bytes.
constexpr Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 24;
    for (int bit = 0; bit < 8; ++bit)
      r = (r & 0x80000000u) ? (r << 1) ^ static_cast<uint32_t>(Generator) : r << 1;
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

uint32_t UpdateSliced(uint32_t crc, const uint8_t* p, size_t count) {
  for (; count >= 8; p += 8, count -= 8) {
    uint32_t high = crc ^ LoadBigEndian32(p);
    crc = tables[7][high >> 24] ^ tables[6][(high >> 16) & 0xFF] ^ tables[5][(high >> 8) & 0xFF] ^
          tables[4][high & 0xFF] ^ tables[3][p[4]] ^ tables[2][p[5]] ^ tables[1][p[6]] ^
          tables[0][p[7]];
  }
  for (; count > 0; ++p, --count)
    crc = tables[0][(crc >> 24) ^ *p] ^ (crc << 8);
  return crc;
}

#ifdef KOVA_CRC32_CLMUL

// x^n mod the generator.
constexpr uint64_t XPowMod(int n) {
  uint64_t r = 1;
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if (r & (uint64_t{1} << 32))
      r ^= Generator;
  }
  return r;
}

// A 128-bit block A followed by D more bits of message: A * x^D is congruent to
// A_high * (x^(D+64) mod G) + A_low * (x^D mod G), which fits 128 bits again.
#define KOVA_FOLD_CONSTANTS(d)                                                                     \
  _mm_set_epi64x(static_cast<long long>(XPowMod((d) + 64)), static_cast<long long>(XPowMod(d)))

__attribute__((target("pclmul,ssse3"))) __m128i Fold(__m128i a, __m128i k, __m128i next) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), _mm_clmulepi64_si128(a, k, 0x00)), next);
}

__attribute__((target("ssse3"))) __m128i ByteSwap() {
  return _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

__attribute__((target("ssse3"))) __m128i LoadSwapped(const uint8_t* p, __m128i swap) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), swap);
}

// count is a multiple of 16 and at least 64. Blocks are byte-swapped so that the first
// message bit is the highest coefficient, as the CRC reads it.
__attribute__((target("pclmul,ssse3"))) uint32_t UpdateClmul(uint32_t crc, const uint8_t* p,
                                                             size_t count) {
  const __m128i swap = ByteSwap();
  const __m128i k512 = KOVA_FOLD_CONSTANTS(512);
  const __m128i k128 = KOVA_FOLD_CONSTANTS(128);

  // A register carried in from earlier data acts like XORing it into the first 32 bits.
  __m128i x0 = _mm_xor_si128(LoadSwapped(p, swap), _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
  __m128i x1 = LoadSwapped(p + 16, swap), x2 = LoadSwapped(p + 32, swap),
          x3 = LoadSwapped(p + 48, swap);
  p += 64;
  count -= 64;
  for (; count >= 64; p += 64, count -= 64) {
    x0 = Fold(x0, k512, LoadSwapped(p, swap));
    x1 = Fold(x1, k512, LoadSwapped(p + 16, swap));
    x2 = Fold(x2, k512, LoadSwapped(p + 32, swap));
    x3 = Fold(x3, k512, LoadSwapped(p + 48, swap));
  }
  x1 = Fold(x0, k128, x1);
  x2 = Fold(x1, k128, x2);
  x3 = Fold(x2, k128, x3);
  for (; count >= 16; p += 16, count -= 16)
    x3 = Fold(x3, k128, LoadSwapped(p, swap));

  // x3 is congruent to the message so far; its register is the CRC of its 16 bytes.
  alignas(16) uint8_t rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), _mm_shuffle_epi8(x3, swap));
  return UpdateSliced(0, rest, sizeof(rest));
}

bool HasClmul() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  return has;
}

#endif

} // namespace

void TZUTHashCRC32::Update(const void* data, size_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
#ifdef KOVA_CRC32_CLMUL
  if (count >= 64 && HasClmul()) {
    size_t blocks = count & ~size_t{15};
    crc_ = UpdateClmul(crc_, p, blocks);
    p += blocks;
    count -= blocks;
  }
#endif
  crc_ = UpdateSliced(crc_, p, count);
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
