// The test binary started again to play another process of a setup run: the child's Windows
// command line holds "--kova-child ROLE" somewhere (possibly inside one C-runtime argument,
// since the setup's own command lines do not follow the C runtime's quoting), and the role
// runs from a static initialiser of the test file that defines it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

// The whole command line of this process, its arguments joined by blanks.
inline std::string OwnCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string line;
  for (std::string arg; std::getline(in, arg, '\0');)
    line += arg + " ";
  return line;
}

inline bool IsChildProcess() {
  return OwnCommandLine().find("--kova-child ") != std::string::npos;
}

// Runs the role before the first test, once every static object of the program exists
// (the libraries' own statics may not be constructed yet while static initialisers run).
class ChildRoleEnvironment : public ::testing::Environment {
public:
  explicit ChildRoleEnvironment(int (*fn)()) : fn_(fn) {}
  void SetUp() override { std::exit(fn_()); }

private:
  int (*fn_)();
};

// When this process was started as `role`, runs fn before the tests and exits with its result.
inline bool RunChildRoleIfAsked(const char* role, int (*fn)()) {
  std::string line = OwnCommandLine();
  size_t marker = line.find("--kova-child ");
  if (marker != std::string::npos &&
      line.compare(marker + 13, std::string(role).size() + 1, std::string(role) + " ") == 0)
    ::testing::AddGlobalTestEnvironment(new ChildRoleEnvironment(fn));
  return false;
}

// "\"<this binary>\" --kova-child ROLE"
inline std::u16string ChildCommandLine(std::u16string_view role) {
  return u"\"" + std::filesystem::read_symlink("/proc/self/exe").u16string() + u"\" --kova-child " +
         std::u16string(role);
}
