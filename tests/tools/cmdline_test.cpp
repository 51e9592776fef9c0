// setup-tool cmdline, run as a process.
#include "tools/run_tool.h"

#include <gtest/gtest.h>

namespace {

ToolResult Cmdline(std::vector<std::string> args) {
  args.insert(args.begin(), "cmdline");
  return RunTool("setup-tool", std::move(args));
}

TEST(CmdlineTool, DumpsValueAndRest) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
  } cases[] = {
      {{R"(/AUTO="C:\KOVA Test\" /SILENT /NOBACKUP)"},
       0,
       "AUTO=<C:\\KOVA Test\\> SILENT= NOBACKUP=\n"},
      {{"--value", "auto", R"(/AUTO="C:\Programme\Übersetzung\" /SILENT)"},
       0,
       "C:\\Programme\\Übersetzung\\\n"},
      {{"--value", "RUN", "/AUTO /SILENT"}, 1, ""},
      {{"--rest", R"("C:\a b\setup.exe" /AUTO)"}, 0, "/AUTO\n"},
      {{"--", "-h"}, 0, "h=\n"},
      {{""}, 0, "\n"},
  };
  for (const auto& c : cases) {
    ToolResult r = Cmdline(c.args);
    EXPECT_EQ(r.ExitCode, c.exitCode) << c.args.back() << "\n" << r.Err;
    EXPECT_EQ(r.Out, c.out) << c.args.back();
    EXPECT_EQ(r.Err, "") << c.args.back();
  }
}

TEST(CmdlineTool, BadArgumentsAreErrorsOnStderr) {
  const std::vector<std::string> cases[] = {
      {"/AUTO=\xff\xfe"},            // not UTF-8
      {"--value", "\xc0\xaf", "/A"}, // overlong encoding in the name
      {},
      {"/A", "/B"},
      {"--value"},
      {"--value", "A", "--rest", "/A"},
      {"--bogus", "/A"},
  };
  for (const auto& args : cases) {
    ToolResult r = Cmdline(args);
    EXPECT_EQ(r.ExitCode, 2) << testing::PrintToString(args);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("setup-tool cmdline: "), std::string::npos) << r.Err;
  }
  EXPECT_NE(Cmdline({"/A=\xff"}).Err.find("not valid UTF-8"), std::string::npos);
}

TEST(CmdlineTool, HelpOnEveryLevel) {
  ToolResult top = RunTool("setup-tool", {"--help"});
  EXPECT_EQ(top.ExitCode, 0);
  EXPECT_NE(top.Out.find("cmdline"), std::string::npos);
  ToolResult sub = Cmdline({"--help"});
  EXPECT_EQ(sub.ExitCode, 0);
  EXPECT_NE(sub.Out.find("usage: setup-tool cmdline"), std::string::npos);
}

TEST(CmdlineTool, LongLinesPassThroughWhole) {
  // Larger than a pipe's buffer, to show that output is drained while the tool writes.
  const std::string value(120000, 'x');
  ToolResult r = Cmdline({"--value", "A", "/A=" + value});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out, value + "\n");
}

} // namespace
