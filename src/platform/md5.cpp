// MD5 digests as text, on every backend.
#include "platform/md5.h"

namespace platform {

std::string Md5Hex(const std::array<uint8_t, 16>& digest) {
  static const char hex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : digest) {
    text += hex[b >> 4];
    text += hex[b & 15];
  }
  return text;
}

} // namespace platform
