// The test machine's special folders: the emulated machine's "user" on the host, under Wine the
// prefix's own user, whose folders outlive the test.
#pragma once

#include "ZUT/Base/file_system.h"
#include "platform/shell_folders.h"

#include <gtest/gtest.h>
#include <string>

namespace test_support {

// The folder (a CSIDL), with "\", whether it exists or not.
inline std::u16string SpecialFolder(int csidl) {
  std::u16string path;
  EXPECT_TRUE(platform::GetSpecialFolderPath(csidl | platform::CsidlFlagDontVerify, path)) << csidl;
  return zut::IncludeTrailingDelimiter(path);
}

} // namespace test_support
