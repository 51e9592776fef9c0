// The test binary started again to play another process of a setup run: the child's Windows
// command line holds "--kova-child ROLE" somewhere (possibly inside one C-runtime argument,
// since the setup's own command lines do not follow the C runtime's quoting), and the role
// runs before the first test of the file that defines it.
#pragma once

#include "platform/machine_fixture.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

// The whole command line of this process, its arguments joined by blanks.
inline std::string OwnCommandLine() {
  std::string line;
  for (const std::string& arg : OwnArguments())
    line += arg + " ";
  return line;
}

// Runs the role once every static object of the program exists (the libraries' own statics
// may not be constructed yet while static initialisers run).
class ChildRoleEnvironment : public ::testing::Environment {
public:
  explicit ChildRoleEnvironment(int (*fn)()) : fn_(fn) {}
  void SetUp() override { std::exit(fn_()); }

private:
  int (*fn_)();
};

// When this process was started as `role`, runs fn before the tests and exits with its result.
inline bool RunChildRoleBeforeTests(const char* role, int (*fn)()) {
  std::string line = OwnCommandLine();
  size_t marker = line.find("--kova-child ");
  if (marker != std::string::npos &&
      line.compare(marker + 13, std::string(role).size() + 1, std::string(role) + " ") == 0)
    ::testing::AddGlobalTestEnvironment(new ChildRoleEnvironment(fn));
  return false;
}
