// What setup-tool's long commands print: a progress line on a terminal, one summary line on
// standard output, nothing with --quiet.
#include "tools/run_tool.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pty.h>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A size as the tool shows it, and the rest of a compressing command's summary after the
// input size.
const std::string Size = "[0-9.]+ (B|KiB|MiB)";
const std::string OutRatioTime = " in, " + Size + " out \\([0-9.]+%\\), [0-9.]+ s";

void WriteAll(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs setup-tool on a new pseudo-terminal (its input and both outputs) and returns what the
// terminal showed, with its exit code.
std::string RunOnTerminal(const std::vector<std::string>& args, const fs::path& folder,
                          int& exitCode) {
  std::string path = ToolPath("setup-tool");
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (auto& a : argv)
    pointers.push_back(a.data());
  pointers.push_back(nullptr);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0)
    throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    if (chdir(folder.c_str()) == 0)
      execv(path.c_str(), pointers.data());
    _exit(127);
  }
  std::string shown;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0)
      shown.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR) // EIO once the child has closed the terminal
      break;
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return shown;
}

class ProgressOutput : public testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/kova-progress-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    WriteAll(dir_ / "setup/Install.xml", "<Setup/>");
    WriteAll(dir_ / "product/KOVA.exe", std::string(300000, 'k'));
    WriteAll(dir_ / "product/Docs/Readme.txt", "readme");
    WriteAll(dir_ / "stub", "\x7f"
                            "ELF stub bytes");
  }
  void TearDown() override { fs::remove_all(dir_); }

  ToolResult Tool(std::vector<std::string> args) {
    ToolOptions options;
    options.WorkingDirectory = dir_.string();
    return RunTool("setup-tool", std::move(args), options);
  }

  std::vector<std::string> BuildArgs(const char* out) {
    return {"build", "--setup", "setup", "--product", "product", "--stub", "stub", "-o", out};
  }

  fs::path dir_;
};

} // namespace

TEST_F(ProgressOutput, ATerminalSeesTheLineRewrittenThenTheSummary) {
  int exitCode = -1;
  std::string shown = RunOnTerminal(BuildArgs("a.exe"), dir_, exitCode);
  EXPECT_EQ(exitCode, 0) << shown;
  // Each drawing starts at the line's start and erases what is left of the one before.
  EXPECT_TRUE(std::regex_search(
      shown, std::regex("^\rbuild +[0-9]+%  " + Size + " / 293\\.0 KiB  " + Size + "/s\x1b\\[K")))
      << testing::PrintToString(shown);
  // The line is cleared before the summary, which ends the output.
  EXPECT_TRUE(std::regex_search(
      shown, std::regex("\r\x1b\\[Ka\\.exe: 293\\.0 KiB" + OutRatioTime + "\r\n$")))
      << testing::PrintToString(shown);
}

// Scripts and logs get the summary alone, on standard output; --quiet leaves them nothing.
TEST_F(ProgressOutput, PipesGetOnlyTheSummaryAndQuietNothing) {
  ASSERT_EQ(Tool({"pack", "p.ipk", "product", "--quiet"}).ExitCode, 0);
  struct Case {
    std::vector<std::string> args;
    std::string summary;
  } cases[] = {
      {BuildArgs("a.exe"), "a\\.exe: 293\\.0 KiB" + OutRatioTime + "\n"},
      {{"pack", "q.ipk", "product"}, "q\\.ipk: 293\\.0 KiB" + OutRatioTime + "\n"},
      {{"extract", "p.ipk", "-C", "x"},
       "x: 2 files, 300006 bytes \\(293\\.0 KiB\\) written, [0-9.]+ s\n"},
      {{"verify", "p.ipk"}, "ok\n"},
      {{"zip", "z.zip", "product"}, "z\\.zip: 293\\.0 KiB" + OutRatioTime + "\n"},
  };
  for (const auto& c : cases) {
    ToolResult r = Tool(c.args);
    EXPECT_EQ(r.ExitCode, 0) << c.args[0] << r.Err;
    EXPECT_TRUE(std::regex_match(r.Out, std::regex(c.summary))) << c.args[0] << ": " << r.Out;
    EXPECT_EQ(r.Err, "") << c.args[0];

    std::vector<std::string> quiet = c.args;
    quiet.push_back("--quiet");
    r = Tool(quiet);
    EXPECT_EQ(r.ExitCode, 0) << c.args[0] << r.Err;
    EXPECT_EQ(r.Out + r.Err, "") << c.args[0];
  }
  // Errors still reach standard error with their exit code, --quiet or not.
  ToolResult r = Tool({"build", "--setup", "nowhere", "--product", "product", "--stub", "stub",
                       "-o", "b.exe", "--quiet"});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("nowhere: not a folder"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out, "");
}

TEST_F(ProgressOutput, VersionNamesTheToolAndTheSetupProgram) {
  ToolResult r = Tool({"--version"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_TRUE(std::regex_match(r.Out, std::regex("setup-tool [0-9]+\\.[0-9]+\\.[0-9]+\n"
                                                 "setup program [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << r.Out;
}
