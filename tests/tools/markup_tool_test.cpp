// setup-tool markup, run as a process.
#include "tools/run_tool.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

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
  const std::vector<std::string> cases[] = {{},
                                            {"a", "b"},
                                            {"--bogus", "a"},
                                            {"\xff"},
                                            {"--render", "-o", "x.png", "a"},
                                            {"--width", "9", "a"},
                                            {"--render", "--width", "0", "-o", "x.png", "a"}};
  for (const auto& args : cases) {
    ToolResult r = Markup(args);
    EXPECT_EQ(r.ExitCode, 2) << testing::PrintToString(args);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("setup-tool markup: "), std::string::npos) << r.Err;
  }
}

TEST(MarkupTool, RendersWhatAFormattedLabelDrawsAsAPng) {
  std::string out = testing::TempDir() + "markup-render.png";
  std::remove(out.c_str());
  ToolResult r = Markup({"--render", "--width", "120", "--ppi", "144", "-o", out,
                         "[b]Bold[/b] text that wraps onto more than one line"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  std::ifstream file(out, std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
           uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
  };
  EXPECT_EQ(be32(16), 120u); // the width asked for
  EXPECT_GT(be32(20), 40u);  // several lines of 9 pt at 144 PPI
  std::remove(out.c_str());
}

} // namespace
