#include "platform/md5.h"

#include <gtest/gtest.h>
#include <string>

using namespace platform;

TEST(Md5, KnownVectorsAndIncrementalUpdates) {
  struct Case {
    std::string input;
    const char* hex;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
  };
  Md5 md5;
  for (const auto& c : cases) {
    md5.Update(c.input.data(), c.input.size());
    EXPECT_EQ(Md5Hex(md5.Finish()), c.hex) << "starts over after Finish";
    for (size_t i = 0; i < c.input.size(); i += 4097)
      md5.Update(c.input.data() + i, std::min<size_t>(4097, c.input.size() - i));
    EXPECT_EQ(Md5Hex(md5.Finish()), c.hex);
  }
}
