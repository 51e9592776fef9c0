// setup-host as a process: init, path and hold against a machine in a temporary folder.
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "support/child_process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

class SetupHost : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/kova-setup-host-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    root_ = folder_ + "/machine";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs setup-host with --root; returns the exit code, output in out (stdout and stderr).
  int Run(const std::string& args, std::string& out) {
    const char* bin = std::getenv("KOVA_BIN_DIR");
    std::string command =
        std::string(bin ? bin : ".") + "/setup-host --root '" + root_ + "' " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    out.clear();
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
      out.append(buffer, n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string folder_, root_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace

TEST_F(SetupHost, InitCreatesTheMachineWithItsOptions) {
  std::string out;
  ASSERT_EQ(Run("init --windows 8 --user Kim --no-admin --refuse-elevation --ui-language 1031 "
                "--dark --dpi 120",
                out),
            0)
      << out;
  EXPECT_EQ(out, root_ + "\n");
  for (auto folder :
       {"Program Files", "Program Files (x86)", "Windows/SysWOW64", "Windows/System32",
        "Users/Public/Desktop", "Users/Kim/Desktop", "Users/Kim/AppData/Local/Temp",
        "Users/Kim/AppData/Roaming/Microsoft/Windows/Start Menu/Programs",
        "ProgramData/Microsoft/Windows/Start Menu/Programs"})
    EXPECT_TRUE(std::filesystem::is_directory(root_ + "/drive_c/" + folder)) << folder;
  EXPECT_EQ(std::filesystem::read_symlink(root_ + "/dosdevices/c:"), "../drive_c");
  EXPECT_EQ(std::filesystem::read_symlink(root_ + "/dosdevices/z:"), "/");
  EXPECT_EQ(ReadFile(root_ + "/host.ini"), "[Machine]\nWindows=8\nBuild=9200\nUser=Kim\nAdmin=0\n"
                                           "Elevated=0\nElevation=refuse\nUILanguage=1031\n"
                                           "AnsiCodePage=1252\nDark=1\nDpi=120\n");

  // Again on the same machine: files stay, host.ini follows the new options.
  std::ofstream(root_ + "/drive_c/Users/Kim/Desktop/keep.txt") << "x";
  ASSERT_EQ(Run("init --elevated", out), 0) << out;
  EXPECT_TRUE(std::filesystem::exists(root_ + "/drive_c/Users/Kim/Desktop/keep.txt"));
  EXPECT_NE(ReadFile(root_ + "/host.ini").find("Windows=10\n"), std::string::npos);
  EXPECT_NE(ReadFile(root_ + "/host.ini").find("Admin=1\nElevated=1\n"), std::string::npos);
}

TEST_F(SetupHost, InitRefusesBadOptions) {
  std::string out;
  for (auto args : {"init --windows 9", "init --user a/b", "init --user ..", "init --ui-language x",
                    "init --bogus", "init --user", "init --no-admin --elevated", "init --dpi 100",
                    "init --dpi x"}) {
    EXPECT_EQ(Run(args, out), 2) << args;
    EXPECT_NE(out.find("setup-host init: "), std::string::npos) << out;
  }
  EXPECT_FALSE(std::filesystem::exists(root_));
}

TEST_F(SetupHost, PathMapsBothWays) {
  std::string out;
  ASSERT_EQ(Run("init", out), 0);
  ASSERT_EQ(Run("path 'c:\\program files (x86)\\KOVA\\kova.exe'", out), 0) << out;
  EXPECT_EQ(out, root_ + "/drive_c/Program Files (x86)/KOVA/kova.exe\n");
  ASSERT_EQ(Run("path --windows '" + root_ + "/drive_c/Users/user'", out), 0) << out;
  EXPECT_EQ(out, "C:\\Users\\user\n");
  ASSERT_EQ(Run("path --windows /usr/bin", out), 0) << out;
  EXPECT_EQ(out, "Z:\\usr\\bin\n");
  EXPECT_EQ(Run("path 'Q:\\x'", out), 2);
  EXPECT_EQ(out, "setup-host path: Q:\\x: The system cannot find the path specified.\r\n\n");
  EXPECT_EQ(Run("path", out), 2);
}

TEST_F(SetupHost, HoldKeepsTheFileForItsTime) {
  std::string out;
  ASSERT_EQ(Run("init", out), 0);
  std::ofstream(root_ + "/drive_c/held.txt") << "x";
  ::setenv("SETUP_HOST_ROOT", root_.c_str(), 1);
  {
    ChildProcess holder("setup-host", {"hold", "C:\\HELD.txt", "--share", "none"});
    ASSERT_EQ(holder.ReadLine(), "holding C:\\HELD.txt");
    ChildProcess second("setup-host", {"hold", "C:\\held.txt", "--share", "read-delete"});
    EXPECT_EQ(second.ReadLine(), ""); // refused: its output ends at once
    EXPECT_EQ(second.Wait(), 2);
    EXPECT_EQ(holder.Stop(), 0);
  }
  ChildProcess timed("setup-host", {"hold", "C:\\held.txt", "--share", "read", "--seconds", "1"});
  ASSERT_EQ(timed.ReadLine(), "holding C:\\held.txt");
  EXPECT_EQ(timed.Wait(), 0); // ended by itself
  ::unsetenv("SETUP_HOST_ROOT");
  EXPECT_EQ(Run("hold 'C:\\missing.txt' --share read", out), 2);
  EXPECT_EQ(Run("hold 'C:\\held.txt' --share write", out), 2);
}

// A running program's executable: it can be renamed out of its folder, but not deleted or
// written, until the program ends.
TEST_F(SetupHost, ARunningProgramsFileCanBeRenamedButNotDeleted) {
  using namespace platform;
  std::string out;
  ASSERT_EQ(Run("init", out), 0);
  std::ofstream(root_ + "/drive_c/player.exe") << "x";
  ::setenv("SETUP_HOST_ROOT", root_.c_str(), 1);
  {
    ChildProcess running("setup-host", {"hold", "C:\\player.exe", "--share", "running"});
    ASSERT_EQ(running.ReadLine(), "holding C:\\player.exe");
    EXPECT_FALSE(DeleteFile(u"C:\\player.exe"));
    EXPECT_EQ(GetLastError(), ErrorAccessDenied);
    EXPECT_EQ(CreateFile(u"C:\\player.exe", GenericWrite,
                         FileShareRead | FileShareWrite | FileShareDelete,
                         CreationDisposition::OpenExisting),
              InvalidFileHandle);
    EXPECT_EQ(GetLastError(), ErrorSharingViolation);
    EXPECT_TRUE(MoveFileEx(u"C:\\player.exe", u"C:\\moved.tmp", 0));
    EXPECT_FALSE(DeleteFile(u"C:\\moved.tmp"));
    EXPECT_EQ(running.Stop(), 0);
  }
  EXPECT_TRUE(DeleteFile(u"C:\\moved.tmp"));
  ::unsetenv("SETUP_HOST_ROOT");
  EXPECT_EQ(Run("hold 'C:\\Windows' --share running", out), 2);
  EXPECT_EQ(Run("hold 'C:\\missing.exe' --share running", out), 2);
}
