// setup-tool pack, list, extract and verify, run as processes.
#include "tools/run_tool.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <vector>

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

// Every target is checked before the first write: names that clash with each other or with
// what is below DIR, and links on the way, end the run with nothing written and nothing that a
// link points to touched.
TEST_F(PackageCommands, ExtractRefusesClashesAndLinksBeforeWritingAnything) {
  WriteAll(dir_ / "f", "new");
  WriteAll(dir_ / "victim/letter.txt", "mine");
  struct Case {
    const char* what;
    std::vector<std::string> names; // packed in this order, each holding "new"
    std::function<void(const fs::path& out)> prepare;
    std::string message;
  };
  const Case cases[] = {
      {"a file that a later name needs as a folder",
       {"x", "a\\b", "a"},
       {},
       "a: a file of the package, but \"a\\b\" needs it as a folder"},
      {"two spellings of one file",
       {"a\\b", "a\\.\\b"},
       {},
       "which would be written to the same file"},
      {"a link to a folder on the way",
       {"x", "docs\\letter.txt"},
       [&](const fs::path& out) { fs::create_directory_symlink(dir_ / "victim", out / "docs"); },
       "/docs: is a link; extract does not write through links (docs\\letter.txt)"},
      {"a link as the file",
       {"x", "letter.txt"},
       [&](const fs::path& out) {
         fs::create_symlink(dir_ / "victim/letter.txt", out / "letter.txt");
       },
       "/letter.txt: is a link; extract does not write through links"},
      {"a file in the way of a folder",
       {"x", "a\\b"},
       [](const fs::path& out) { WriteAll(out / "a", "old"); },
       "/a: exists and is not a folder, but a\\b needs it as one"},
      {"a folder in the way of a file",
       {"x", "a"},
       [](const fs::path& out) { fs::create_directories(out / "a/sub"); },
       "/a: a folder is in the way of the file a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
    if (c.prepare)
      c.prepare(dir_ / "out");
    std::vector<std::string> args = {"pack", "c.ipk"};
    for (const std::string& name : c.names)
      args.insert(args.end(), {"--name", name + "=f"});
    ASSERT_EQ(Tool(args).ExitCode, 0);
    std::vector<std::string> before;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "out"))
      before.push_back(entry.path().string());

    ToolResult r = Tool({"extract", "c.ipk", "-C", "out"});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    std::vector<std::string> after;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "out"))
      after.push_back(entry.path().string());
    EXPECT_EQ(after, before);
    EXPECT_FALSE(fs::exists(dir_ / "out/x"));
    EXPECT_EQ(ReadAll(dir_ / "victim/letter.txt"), "mine");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "victim"), fs::directory_iterator()), 1);
  }
}

// A write that fails halfway (a full disk) takes back what the run wrote: the files before it,
// the folders it made and its temporary files; a file it would have replaced keeps its data.
TEST_F(PackageCommands, ExtractThatFailsHalfwayLeavesNothingBehind) {
  const fs::path disk = dir_ / "disk";
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  WriteAll(disk / "out/keep/same", "old");
  WriteAll(dir_ / "small", "small");
  std::string noise(3u << 20, '\0');
  for (size_t i = 0; i < noise.size(); ++i)
    noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  WriteAll(dir_ / "big", noise);
  ToolResult r = Tool({"pack", "h.ipk", "--level", "0", "--name", "keep\\same=small", "--name",
                       "new\\deep\\small=small", "--name", "later\\big=big"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;

  r = Tool({"extract", "h.ipk", "-C", (disk / "out").string()});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("nothing was extracted"), std::string::npos) << r.Err;
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(disk))
    left.push_back(entry.path().lexically_relative(disk).generic_string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"out", "out/keep", "out/keep/same"}));
  EXPECT_EQ(ReadAll(disk / "out/keep/same"), "old");
  ::umount(disk.c_str());

  // With room enough, the same package replaces the file and writes the others.
  r = Tool({"extract", "h.ipk", "-C", "room"});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadAll(dir_ / "room/keep/same"), "small");
  EXPECT_EQ(ReadAll(dir_ / "room/later/big"), noise);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "room/new/deep"), fs::directory_iterator()),
            1);
}
