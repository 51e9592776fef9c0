// A fresh emulated machine per test: a temporary machine root in $SETUP_HOST_ROOT, removed
// afterwards; and the test binary started again to play another process.
#pragma once

#include "platform/host/host_config.h"
#include "platform/host/machine_log.h"
#include "platform/process.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The command line that starts this test binary in a child role ("--kova-child ROLE ...");
// the role runs from a static initialiser of the test file that defines it.
inline std::u16string ChildCommandLine(std::u16string_view roleAndArgs) {
  return u"\"" + std::filesystem::read_symlink("/proc/self/exe").u16string() + u"\" --kova-child " +
         std::u16string(roleAndArgs);
}

inline std::vector<std::string> OwnArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> argv;
  for (std::string arg; std::getline(in, arg, '\0');)
    argv.push_back(arg);
  return argv;
}

// The marker is looked for anywhere: an unquoted program path with blanks splits into several
// arguments before it.
inline bool IsChildProcess() {
  auto argv = OwnArguments();
  return std::find(argv.begin(), argv.end(), "--kova-child") != argv.end();
}

// Call from a static initialiser: when this process was started as `role`, runs fn with the
// arguments after the role and exits with its result.
inline bool RunChildRoleIfAsked(const char* role, int (*fn)(const std::vector<std::string>&)) {
  auto argv = OwnArguments();
  auto marker = std::find(argv.begin(), argv.end(), "--kova-child");
  if (marker != argv.end() && marker + 1 != argv.end() && marker[1] == role)
    std::exit(fn(std::vector<std::string>(marker + 2, argv.end())));
  return false;
}

class MachineTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A child whose role was not found must not run the tests (and start children) itself.
    if (IsChildProcess())
      std::_Exit(99);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kova-ipc-machine-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    ::setenv("SETUP_HOST_ROOT", root_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("SETUP_HOST_ROOT");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& Root() const { return root_; }
  // host.ini of a standard user (whose processes run elevated only through "runas"), who
  // answers the elevation prompt as given.
  void StandardUser(bool acceptsElevation = true) const {
    platform::host::HostConfig config;
    config.admin = false;
    config.elevationAccepted = acceptsElevation;
    ASSERT_TRUE(platform::host::SaveHostConfig(root_, config));
  }
  // Drive C: of the machine (drive_c behind dosdevices/c:, and Z: for the Linux root as every
  // machine has it), so that C:\ paths resolve.
  std::filesystem::path DriveC() const {
    std::filesystem::path root(root_);
    std::filesystem::create_directories(root / "drive_c");
    std::filesystem::create_directories(root / "dosdevices");
    std::error_code exists;
    std::filesystem::create_symlink("../drive_c", root / "dosdevices" / "c:", exists);
    std::filesystem::create_symlink("/", root / "dosdevices" / "z:", exists);
    return root / "drive_c";
  }

private:
  std::string root_;
};

// The records of one of the machine's logs: each record's fields, then "elevated" or "user".
inline std::vector<std::vector<std::u16string>> LogRecords(platform::host::MachineLogKind kind) {
  std::vector<platform::host::MachineLogRecord> records;
  std::string error;
  EXPECT_TRUE(platform::host::ReadMachineLog(kind, records, error)) << error;
  std::vector<std::vector<std::u16string>> result;
  for (auto& record : records) {
    result.push_back(record.fields);
    result.back().push_back(record.elevated ? u"elevated" : u"user");
  }
  return result;
}
