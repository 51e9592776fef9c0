// The renames and deletions waiting for the next restart, as the system stores them: the data
// of HKLM\...\Session Manager\PendingFileRenameOperations (platform/pending_operations.h).
#pragma once

#include "platform/errors.h"
#include "platform/registry.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_support {

inline const std::u16string SessionManager = u"System\\CurrentControlSet\\Control\\Session Manager";

// The value's data; none when there is no value.
inline std::vector<uint8_t> StoredPendingRenames() {
  platform::RegKeyHolder key;
  if (platform::RegOpenKeyEx(platform::HKeyLocalMachine, SessionManager, platform::KeyRead,
                             key.Ref()) != platform::ErrorSuccess)
    return {};
  platform::RegValue value;
  const uint32_t rc = platform::RegReadValue(key.Get(), u"PendingFileRenameOperations", value);
  EXPECT_TRUE(rc != platform::ErrorSuccess || value.type == platform::RegMultiSz);
  return rc == platform::ErrorSuccess ? value.data : std::vector<uint8_t>{};
}

} // namespace test_support
