#include "ZUT/Base/hash_crc32.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// The definition, one byte at a time through a table built bit by bit: the reference the
// sliced implementation must match.
uint32_t PlainCrc(const uint8_t* data, size_t count) {
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int bit = 0; bit < 8; ++bit)
        r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < count; ++i)
    crc = table[(crc >> 24) ^ data[i]] ^ (crc << 8);
  return crc;
}

// A stream that is not in memory, so the hash has to read it.
class ReadOnlyStream : public TStream {
public:
  explicit ReadOnlyStream(std::string bytes)
      : inner_(std::vector<uint8_t>(bytes.begin(), bytes.end())) {}
  size_t Read(void* buffer, size_t count) override { return inner_.Read(buffer, count); }
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override { return inner_.Seek(offset, origin); }

private:
  TMemoryStream inner_;
};

} // namespace

TEST(HashCrc32, KnownVectors) {
  EXPECT_EQ(TZUTHashCRC32::Calculate("123456789", 9), 0x89A1897Fu);
  EXPECT_EQ(TZUTHashCRC32::Calculate("abc", 3), 0x2C17398Cu);
  EXPECT_EQ(TZUTHashCRC32::Calculate("", 0), 0u);
  const uint8_t emptyPackagePayload[] = {0, 0, 0, 0, 4, 0, 0, 0};
  EXPECT_EQ(TZUTHashCRC32::Calculate(emptyPackagePayload, 8), 0x7CF54C05u);
}

TEST(HashCrc32, SlicedEqualsPlainLoopOnRandomData) {
  std::mt19937 random(20261212);
  std::vector<uint8_t> data(1 << 20);
  for (auto& b : data)
    b = static_cast<uint8_t>(random());
  // Every length up to a few folding blocks and every start alignment, then a large buffer.
  for (size_t start = 0; start < 8; ++start)
    for (size_t length = 0; length <= 300; ++length)
      ASSERT_EQ(TZUTHashCRC32::Calculate(&data[start], length), PlainCrc(&data[start], length))
          << start << "+" << length;
  EXPECT_EQ(TZUTHashCRC32::Calculate(data.data(), data.size()), PlainCrc(data.data(), data.size()));

  // Updates in uneven pieces continue the same register.
  TZUTHashCRC32 hash;
  hash.Initialize();
  size_t done = 0;
  for (size_t piece = 1; done < data.size(); piece = piece * 3 + 1) {
    size_t n = std::min(piece, data.size() - done);
    hash.Update(&data[done], n);
    done += n;
  }
  EXPECT_EQ(hash.Finalize(), PlainCrc(data.data(), data.size()));
}

TEST(HashCrc32, StreamsHashFromTheirPositionToTheEnd) {
  std::string text(1000, '\0');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char>(i * 7);
  uint32_t expected = PlainCrc(reinterpret_cast<const uint8_t*>(text.data()) + 3, text.size() - 3);

  TMemoryStream memory(std::vector<uint8_t>(text.begin(), text.end()));
  memory.SetPosition(3);
  EXPECT_EQ(TZUTHashCRC32::Calculate(memory), expected);
  EXPECT_EQ(memory.Position(), 1000);

  TMemoryViewStream view(text.data(), text.size());
  view.SetPosition(3);
  EXPECT_EQ(TZUTHashCRC32::Calculate(view), expected);

  ReadOnlyStream other(text);
  other.SetPosition(3);
  EXPECT_EQ(TZUTHashCRC32::Calculate(other), expected);
}
