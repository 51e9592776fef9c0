// setup-tool ini, run as a process.
#include "host_files.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

using namespace test_support;

namespace {

struct Result {
  int exitCode;
  std::string out, err;
};

class IniTool : public ::testing::Test {
protected:
  std::string Path(const char* name) const { return dir_.File(name); }

  // Runs "setup-tool ini ARGS" in the temporary folder; arguments are single-quoted.
  Result Run(std::initializer_list<std::string> args) const {
    const char* bin = std::getenv("KOVA_BIN_DIR");
    std::string command = "cd '" + dir_.Path() + "' && '" + (bin ? bin : ".") + "/setup-tool' ini";
    for (const auto& a : args)
      command += " '" + a + "'";
    command += " >'" + Path(".out") + "' 2>'" + Path(".err") + "'";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(Path(".out")),
            ReadHostFile(Path(".err"))};
  }

  TempDir dir_;
};

} // namespace

TEST_F(IniTool, SetCreatesUtf16AndGetReadsBack) {
  Result set = Run({"set", "new.ini", "Main", "Name", "Grüße"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(ReadHostFile(Path("new.ini")),
            std::string("\xFF\xFE[\0M\0a\0i\0n\0]\0\r\0\n\0N\0a\0m\0e\0=\0G\0r\0\xFC\0\xDF\0e\0"
                        "\r\0\n\0\r\0\n\0",
                        46));
  Result get = Run({"get", "new.ini", "MAIN", "name"});
  EXPECT_EQ(get.exitCode, 0);
  EXPECT_EQ(get.out, "Grüße\n");
  Result missing = Run({"get", "new.ini", "Main", "nope"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out, "");
  // "--" lets a value look like an option.
  ASSERT_EQ(Run({"set", "new.ini", "Main", "Name", "--", "--help"}).exitCode, 0);
  EXPECT_EQ(Run({"get", "new.ini", "Main", "Name"}).out, "--help\n");
}

TEST_F(IniTool, SetKeepsTheFilesEncoding) {
  WriteHostFile(Path("u.ini"), "\xEF\xBB\xBF[S]\nk=1\n");
  ASSERT_EQ(Run({"set", "u.ini", "S", "k", "ä"}).exitCode, 0);
  EXPECT_EQ(ReadHostFile(Path("u.ini")), "\xEF\xBB\xBF[S]\r\nk=\xC3\xA4\r\n\r\n");
}

TEST_F(IniTool, Errors) {
  ASSERT_EQ(std::system(("mkdir '" + Path("folder.ini") + "'").c_str()), 0);
  WriteHostFile(Path("a.ini"), "[S]\r\nk=v\r\n");
  struct Case {
    std::initializer_list<std::string> args;
    const char* stderrText;
  } cases[] = {
      {{"get", "missing.ini", "S", "k"}, "missing.ini: The system cannot find the file specified"},
      {{"set", "folder.ini", "S", "k", "v"}, "folder.ini: cannot read: Access is denied"},
      {{"set", "no/such.ini", "S", "k", "v"}, "no/such.ini: cannot save"},
      {{"set", "a.ini", "S", "a=b", "v"}, "a.ini: Invalid key \"a=b\""},
      {{"merge", "a.ini", "missing.ini"}, "missing.ini: The system cannot find the file specified"},
      {{"get", "a.ini", "S"}, "expected 3 arguments, got 2"},
      {{"dump", "a.ini", "--bogus"}, "unknown option --bogus"},
      {{"frobnicate"}, "unknown subcommand 'frobnicate'"},
  };
  for (const auto& c : cases) {
    Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, 2) << *c.args.begin();
    EXPECT_NE(r.err.find(c.stderrText), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadHostFile(Path("a.ini")), "[S]\r\nk=v\r\n");
}

TEST_F(IniTool, DumpAndMerge) {
  WriteHostFile(Path("t.ini"), "[Main]\r\nName=target\r\n[Empty]\r\n");
  WriteHostFile(Path("s.ini"), "[main]\r\nName=source\r\nNew=1\r\n[Other]\r\nline\r\n");
  // A section without lines is shown, but is not saved again.
  EXPECT_EQ(Run({"dump", "t.ini"}).out, "[Main]\nName=target\n\n[Empty]\n");
  ASSERT_EQ(Run({"merge", "t.ini", "s.ini"}).exitCode, 0);
  EXPECT_EQ(Run({"dump", "t.ini"}).out, "[Main]\nName=target\nNew=1\n\n[Other]\nline\n");
  ASSERT_EQ(Run({"merge", "t.ini", "s.ini", "--overwrite"}).exitCode, 0);
  EXPECT_EQ(Run({"get", "t.ini", "Main", "Name"}).out, "source\n");
  // The target kept its encoding (no byte order mark: the ANSI code page).
  EXPECT_EQ(ReadHostFile(Path("t.ini")).substr(0, 6), "[Main]");
}

// A file the document cannot hold whole is not rewritten, unless --force says so.
TEST_F(IniTool, FilesThatWouldLoseDataAreLeftAlone) {
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"; settings\r\n[S]\r\nk=v\r\n",
       "1 line(s) before the first section, such as \"; settings\""},
      // UTF-16LE without a byte order mark
      {std::string("[\0S\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0", 20),
       "it holds NUL bytes but no byte order mark"},
  };
  for (const auto& c : cases) {
    WriteHostFile(Path("s.ini"), "[S]\r\nnew=1\r\n");
    for (std::initializer_list<std::string> args :
         {std::initializer_list<std::string>{"set", "t.ini", "S", "k", "w"},
          {"merge", "t.ini", "s.ini"}}) {
      WriteHostFile(Path("t.ini"), c.bytes);
      Result refused = Run(args);
      EXPECT_EQ(refused.exitCode, 2) << *args.begin();
      EXPECT_NE(refused.err.find("t.ini: a rewrite would lose part of it:"), std::string::npos)
          << refused.err;
      EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
      EXPECT_EQ(ReadHostFile(Path("t.ini")), c.bytes);
    }
    Result r = Run({"set", "t.ini", "S", "k", "w", "--force"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("warning: t.ini: a rewrite would lose part of it"), std::string::npos)
        << r.err;
    EXPECT_NE(ReadHostFile(Path("t.ini")), c.bytes);
  }
  // --force is no option of the reading commands.
  EXPECT_EQ(Run({"get", "t.ini", "S", "k", "--force"}).exitCode, 2);
}

TEST_F(IniTool, HelpOnEveryLevel) {
  for (auto args : {std::initializer_list<std::string>{"--help"},
                    {"get", "--help"},
                    {"set", "-h"},
                    {"dump", "--help"},
                    {"merge", "--help"}}) {
    Result r = Run(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("usage: setup-tool ini", 0), 0u) << r.out;
  }
}
