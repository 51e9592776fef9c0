// The package CRC: a non-reflected CRC-32 (most significant bit first) over the generator
// 0x04C11DB7, initial register 0, no final XOR. "123456789" hashes to 0x89A1897F.
//
// Not the zip/PNG CRC-32 (that one is reflected and inverted); the two never agree.
#pragma once

#include "ZUT/Base/streams.h"

#include <cstddef>
#include <cstdint>

class TZUTHashCRC32 {
public:
  void Initialize() { crc_ = 0; }
  void Update(const void* data, size_t count);
  // Hashes from the stream's position to its end. An in-memory stream is hashed in place;
  // any other stream is read in blocks of 256 bytes. The position ends at the end.
  void Update(TStream& stream);
  uint32_t Finalize() const { return crc_; }

  static uint32_t Calculate(const void* data, size_t count);
  static uint32_t Calculate(TStream& stream);

private:
  uint32_t crc_ = 0;
};
