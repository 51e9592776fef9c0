// The records of one of the emulated machine's logs (message boxes, shell opens, started
// processes, association notices, window close requests), read as the test's assertion.
#pragma once

#include "platform/host/machine_log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_support {

// The log's records in order; none when it does not exist. A damaged log fails the test.
inline std::vector<platform::host::MachineLogRecord>
MachineLog(platform::host::MachineLogKind kind) {
  std::vector<platform::host::MachineLogRecord> records;
  std::string error;
  EXPECT_TRUE(platform::host::ReadMachineLog(kind, records, error)) << error;
  return records;
}

} // namespace test_support
