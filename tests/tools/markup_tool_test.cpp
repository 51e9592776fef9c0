// setup-tool markup, run as a process.
#include "tools/run_tool.h"

#include <gtest/gtest.h>

namespace {

ToolResult Markup(std::vector<std::string> args) {
  args.insert(args.begin(), "markup");
  return RunTool("setup-tool", std::move(args));
}

TEST(MarkupTool, PrintsBlocksWithTheLabelsDetectors) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      // A formatted label's defaults: e-mails and URLs detected, time codes not.
      {{"[B]Größe[/b] [color=clRed]me@a.org[/color] 1:30\\nwww.a.org"},
       "bold +\ntext \"Größe\"\nbold -\nspace\ncolor + #FF0000\nlink + mailto:me@a.org\n"
       "text \"me@a.org\"\nlink -\ncolor -\nspace\ntext \"1:30\"\nbreak\n"
       "link + https://www.a.org\ntext \"www.a.org\"\nlink -\n"},
      {{"--no-emails", "--time-codes", "--no-urls", "me@a.org 1:30 http://x"},
       "text \"me@a.org\"\nspace\nlink + time:90000\ntext \"1:30\"\nlink -\nspace\n"
       "text \"http://x\"\n"},
      {{"--no-tags", "--no-backslash-n", "--", "[b]\\n"},
       "text \"[\"\ntext \"b\"\ntext \"]\"\ntext \"\\\"\ntext \"n\"\n"},
      {{"[size=9][backcolor=#12]x[/backcolor][/size][url=https://k]y[/url]"},
       "size + 9\nbackcolor + #120000\ntext \"x\"\nbackcolor -\nsize -\nlink + https://k\n"
       "text \"y\"\nlink -\n"},
      {{""}, ""},
  };
  for (const auto& c : cases) {
    ToolResult r = Markup(c.args);
    EXPECT_EQ(r.ExitCode, 0) << c.args.back() << "\n" << r.Err;
    EXPECT_EQ(r.Out, c.out) << c.args.back();
  }
}

TEST(MarkupTool, BadArgumentsAreErrors) {
  const std::vector<std::string> cases[] = {{}, {"a", "b"}, {"--bogus", "a"}, {"\xff"}};
  for (const auto& args : cases) {
    ToolResult r = Markup(args);
    EXPECT_EQ(r.ExitCode, 2) << testing::PrintToString(args);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("setup-tool markup: "), std::string::npos) << r.Err;
  }
}

} // namespace
