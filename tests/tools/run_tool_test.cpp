// The process runner itself, on system programs whose behaviour is known.
#include "tools/run_tool.h"

#include <gtest/gtest.h>

namespace {

TEST(RunTool, FeedsInputAndDrainsBothOutputsTogether) {
  // More than a pipe holds in each direction: a runner that writes all input before
  // reading, or reads one output to its end first, would hang here.
  const std::string input(1 << 20, 'k');
  ToolResult r = RunTool("/bin/sh", {"-c", "cat; cat /dev/zero | head -c 200000 >&2; exit 3"},
                         {.Stdin = input});
  EXPECT_EQ(r.ExitCode, 3);
  EXPECT_EQ(r.Out, input);
  EXPECT_EQ(r.Err, std::string(200000, '\0'));
  EXPECT_FALSE(r.TimedOut);
}

TEST(RunTool, PassesArgumentsVerbatimAndOverridesEnvironment) {
  ToolResult r = RunTool("/usr/bin/env", {}, {.Env = {"HOME=/nowhere", "KOVA_X=a b"}});
  EXPECT_NE(r.Out.find("\nHOME=/nowhere\n"), std::string::npos);
  EXPECT_EQ(r.Out.find("HOME=/root"), std::string::npos);
  EXPECT_NE(r.Out.find("KOVA_X=a b\n"), std::string::npos);

  ToolResult echo = RunTool("/bin/echo", {"$HOME", "'a b'", "*", "\xff"});
  EXPECT_EQ(echo.Out, "$HOME 'a b' * \xff\n");
}

TEST(RunTool, EndsAProgramThatRunsTooLong) {
  for (const char* script : {"sleep 30", "exec >&- 2>&-; sleep 30"}) {
    ToolResult r = RunTool("/bin/sh", {"-c", script}, {.Timeout = std::chrono::milliseconds(200)});
    EXPECT_TRUE(r.TimedOut) << script;
    EXPECT_EQ(r.ExitCode, -SIGKILL) << script;
  }
}

TEST(RunTool, AMissingProgramIsAnError) {
  EXPECT_THROW(RunTool("no-such-tool", {}), std::runtime_error);
}

} // namespace
