// A fresh machine for one test and the test binary started again to play another process.
// Host: an emulated machine in a temporary folder; $SETUP_HOST_ROOT points at it, drive C: is
// its drive_c folder and Z: the Linux root. Windows: the throw-away prefix's drive C:, left as
// it was found (support/temp_machine.h).
#pragma once

#include "platform/process.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#ifdef _WIN32
#include "support/temp_machine.h"

#include <stdlib.h>
#else
#include "platform/host/host_config.h"
#include "platform/host/machine_log.h"
#endif

// The command line that starts this test binary in a child role ("--kova-child ROLE ...");
// the role runs from a static initialiser of the test file that defines it.
inline std::u16string ChildCommandLine(std::u16string_view roleAndArgs) {
#ifdef _WIN32
  const std::u16string self = platform::GetModuleFileName();
#else
  const std::u16string self = std::filesystem::read_symlink("/proc/self/exe").u16string();
#endif
  return u"\"" + self + u"\" --kova-child " + std::u16string(roleAndArgs);
}

inline std::vector<std::string> OwnArguments() {
#ifdef _WIN32
  // The C runtime's split of the command line, which main's arguments come from as well.
  return std::vector<std::string>(__argv, __argv + __argc);
#else
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> argv;
  for (std::string arg; std::getline(in, arg, '\0');)
    argv.push_back(arg);
  return argv;
#endif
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

#ifdef _WIN32

class MachineTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A child whose role was not found must not run the tests (and start children) itself.
    if (IsChildProcess())
      std::_Exit(99);
    machine_ = std::make_unique<::TempMachine>();
  }
  void TearDown() override { machine_.reset(); }

  std::filesystem::path DriveC() const { return "C:/"; }

private:
  std::unique_ptr<::TempMachine> machine_;
};

#else

class TempMachine : public ::testing::Test {
protected:
  void SetUp() override {
    // A child whose role was not found must not run the tests (and start children) itself.
    if (IsChildProcess())
      std::_Exit(99);
    char pattern[] = "/tmp/kova-machine-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    setenv("SETUP_HOST_ROOT", root.c_str(), 1);
    std::filesystem::create_directories(root + "/drive_c");
    std::filesystem::create_directories(root + "/dosdevices");
    std::filesystem::create_directory_symlink("../drive_c", root + "/dosdevices/c:");
    std::filesystem::create_directory_symlink("/", root + "/dosdevices/z:");
  }
  void TearDown() override {
    unsetenv("SETUP_HOST_ROOT");
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  const std::string& Root() const { return root; }
  std::filesystem::path DriveC() const { return std::filesystem::path(root) / "drive_c"; }
  // host.ini of a standard user (whose processes run elevated only through "runas"), who
  // answers the elevation prompt as given.
  void StandardUser(bool acceptsElevation = true) const {
    platform::host::HostConfig config;
    config.admin = false;
    config.elevationAccepted = acceptsElevation;
    ASSERT_TRUE(platform::host::SaveHostConfig(root, config));
  }

  void WriteFile(const std::string& relative, const std::string& text) {
    std::ofstream(root + "/" + relative, std::ios::binary) << text;
  }
  std::string ReadFile(const std::string& relative) {
    std::ifstream in(root + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Runs setup-host with the arguments (a shell fragment); returns its exit code.
  int SetupHost(const std::string& arguments, std::string* output = nullptr) {
    const char* bin = std::getenv("KOVA_BIN_DIR");
    std::string command = std::string(bin ? bin : ".") + "/setup-host " + arguments;
    std::string capture = root + "/.output";
    int rc = std::system((command + " >" + capture + " 2>&1").c_str());
    if (output)
      *output = ReadFile(".output");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  std::string root;
};

using MachineTest = TempMachine;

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

#endif
