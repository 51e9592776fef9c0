// Small helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

class TZUTXMLNode;

// A property that must hold for every input; its failure is a finding, so it aborts where
// the fuzzer sees it.
#define FUZZ_CHECK(condition)                                                                      \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);           \
      std::abort();                                                                                \
    }                                                                                              \
  } while (0)

namespace fuzz {

// The input read front to back: a few selector bytes first, the rest as the parser's input.
class TInput {
public:
  TInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // The next byte, or 0 once the input is used up.
  uint8_t Byte() {
    if (size_ == 0)
      return 0;
    --size_;
    return *data_++;
  }
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  // The rest as UTF-16 code units, little-endian; an odd last byte is dropped.
  std::u16string Utf16() const {
    std::u16string text(size_ / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char16_t>(data_[2 * i] | data_[2 * i + 1] << 8);
    return text;
  }

private:
  const uint8_t* data_;
  size_t size_;
};

// Whether two trees are the same node for node, attributes in order. Stricter than
// TZUTXMLNode::Equals, which finds attributes by name and so cannot tell duplicates apart.
bool SameTree(const TZUTXMLNode& a, const TZUTXMLNode& b);

} // namespace fuzz
