// setup-tool pack, list, extract and verify, run as processes.
#include "tools/run_tool.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class PackageCommands : public testing::Test {
protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("kova-package-cmd-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Relative paths in the arguments are taken from the test's folder.
  ToolResult Tool(const std::vector<std::string>& args) {
    ToolOptions options;
    options.WorkingDirectory = dir_.string();
    return RunTool("setup-tool", args, options);
  }

  fs::path dir_;
};

} // namespace

TEST_F(PackageCommands, PackListExtractVerify) {
  WriteAll(dir_ / "in/file10", "ten");
  WriteAll(dir_ / "in/file2", "two");
  WriteAll(dir_ / "in/Ordner/Größe.txt", "");
  WriteAll(dir_ / "readme", "extra file");
  ToolResult r = Tool({"pack", "p.ipk", "--level", "1", "in", "--name", "docs\\read me=readme"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;

  r = Tool({"list", "p.ipk"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "           3            0  file2\n"
                   "           3            3  file10\n"
                   "           0            6  Ordner\\Größe.txt\n"
                   "          10            6  docs\\read me\n");

  r = Tool({"verify", "p.ipk"});
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Out, "ok\n");

  r = Tool({"extract", "p.ipk", "-C", "all"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadAll(dir_ / "all/file10"), "ten");
  EXPECT_TRUE(fs::is_regular_file(dir_ / "all/Ordner/Größe.txt"));
  EXPECT_EQ(ReadAll(dir_ / "all/docs/read me"), "extra file");

  r = Tool({"extract", "p.ipk", "DOCS\\READ ME", "-C", "one"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadAll(dir_ / "one/docs/read me"), "extra file");
  EXPECT_FALSE(fs::exists(dir_ / "one/file2"));

  r = Tool({"extract", "p.ipk", "file3", "-C", "none"});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("file3: not in the package"), std::string::npos) << r.Err;
  EXPECT_FALSE(fs::exists(dir_ / "none"));
}

TEST_F(PackageCommands, DamagedPackagesEndInOneMessageAndWriteNothing) {
  WriteAll(dir_ / "a.txt", std::string(5000, 'a'));
  ASSERT_EQ(Tool({"pack", "good.ipk", "a.txt"}).ExitCode, 0);
  std::string good = ReadAll(dir_ / "good.ipk");
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  std::string crc = good, truncated = good.substr(0, good.size() - 4), magic = good;
  crc[6] ^= 1;
  magic[0] = 'X';
  const Case cases[] = {{"crc", crc, "Package was corrupted"},
                        {"truncated", truncated, "Package was corrupted"},
                        {"magic", magic, "Package was corrupted"},
                        {"short", good.substr(0, 8), "Stream read error"}};
  for (const Case& c : cases) {
    WriteAll(dir_ / "bad.ipk", c.bytes);
    for (const char* command : {"list", "extract", "verify"}) {
      ToolResult r = command == std::string("extract") ? Tool({command, "bad.ipk", "-C", "out"})
                                                       : Tool({command, "bad.ipk"});
      EXPECT_EQ(r.ExitCode, 1) << c.what << " " << command;
      std::string text = command == std::string("verify") ? r.Out : r.Err;
      EXPECT_EQ(
          text,
          (command == std::string("verify") ? "" : "setup-tool " + std::string(command) + ": ") +
              "bad.ipk: " + c.message + "\n")
          << c.what << " " << command;
    }
    EXPECT_FALSE(fs::exists(dir_ / "out")) << c.what;
  }
}

TEST_F(PackageCommands, NamesThatWouldLeaveTheFolderAreRefused) {
  WriteAll(dir_ / "f", "x");
  for (const char* name : {"..\\evil", "a\\..\\..\\evil", "a/../../evil", "\\root", "\\\\server\\s",
                           "C:\\evil", "c:evil", "dir\\"}) {
    ASSERT_EQ(Tool({"pack", "n.ipk", "f", "--name", std::string(name) + "=f"}).ExitCode, 0) << name;
    ToolResult r = Tool({"extract", "n.ipk", "-C", "out/inner"});
    EXPECT_EQ(r.ExitCode, 2) << name;
    EXPECT_NE(r.Err.find("not a file name that stays inside"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(dir_ / "out")) << name;
  }
}
