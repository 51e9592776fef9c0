// MD5 digests, incrementally over any amount of data.
//
// Threading: an Md5 object is used by one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Md5 {
public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void Update(const void* data, size_t size);
  // The digest of everything given so far; the object starts over afterwards.
  std::array<uint8_t, 16> Finish();

private:
  struct State;
  std::unique_ptr<State> state_;
};

// 32 lower-case hex digits.
std::string Md5Hex(const std::array<uint8_t, 16>& digest);

} // namespace platform
