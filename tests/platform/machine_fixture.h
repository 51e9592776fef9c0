// A fresh emulated machine per test: a temporary machine root in $SETUP_HOST_ROOT, removed
// afterwards; and the test binary started again to play another process.
#pragma once

#include "platform/process.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

class TempMachine : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kova-machine-XXXXXX").string();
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

private:
  std::string root_;
};

// The command line that starts this test binary in a child role ("--kova-child ROLE ...");
// the role runs from a static initialiser of the test file that defines it (see
// RunChildRoleIfAsked) and never reaches the tests.
inline std::u16string ChildCommandLine(std::u16string_view roleAndArgs) {
  return u"\"" + std::filesystem::read_symlink("/proc/self/exe").u16string() + u"\" --kova-child " +
         std::u16string(roleAndArgs);
}

#include <fstream>
#include <sstream>
#include <vector>

// Call from a static initialiser: when this process was started as `role`, runs fn with the
// arguments after the role and exits with its result.
inline bool RunChildRoleIfAsked(const char* role, int (*fn)(const std::vector<std::string>&)) {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> argv;
  for (std::string arg; std::getline(in, arg, '\0');)
    argv.push_back(arg);
  if (argv.size() >= 3 && argv[1] == "--kova-child" && argv[2] == role)
    std::exit(fn(std::vector<std::string>(argv.begin() + 3, argv.end())));
  return false;
}
