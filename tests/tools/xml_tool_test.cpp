// setup-tool xml as a process: the listing is the same for every form of a document, and a
// failed conversion leaves its output alone.
#include "tools/run_tool.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string Tool() {
  const char* bin = std::getenv("KOVA_BIN_DIR");
  return std::string(bin ? bin : ".") + "/setup-tool";
}

// Runs the tool with a shell command line; returns its exit code and stdout.
int RunTool(const std::string& arguments, std::string& output) {
  FILE* pipe = popen((Tool() + " " + arguments + " 2>/dev/null").c_str(), "r");
  if (!pipe)
    return -1;
  output.clear();
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
    output.append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class XmlTool : public testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/kova-xml-tool-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Path(const char* name) const { return dir_ + "/" + name; }

  std::string dir_;
};

} // namespace

TEST_F(XmlTool, DumpIsTheSameForEveryForm) {
  WriteFile(Path("a.xml"), "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
                           "<Setup Name=\"D\xE9mo\">\r\n\t<File Src=\"a&amp;b\"/>\r\n"
                           "\t<License>l1\r\nl2</License>\r\n</Setup>");
  std::string expected = "Setup Name=\"D\xC3\xA9mo\"\n"
                         "  File Src=\"a&b\"\n"
                         "  License\n"
                         "    \"l1\\nl2\"\n";
  std::string out;
  ASSERT_EQ(RunTool("xml dump " + Path("a.xml"), out), 0);
  EXPECT_EQ(out, expected);
  ASSERT_EQ(RunTool("xml convert " + Path("a.xml") + " " + Path("a.bin") + " --to binary", out), 0);
  EXPECT_EQ(ReadFile(Path("a.bin")).substr(0, 4), "SXML");
  ASSERT_EQ(RunTool("xml convert " + Path("a.bin") + " " + Path("b.xml") +
                        " --to text --indent --attr-newlines",
                    out),
            0);
  for (const char* file : {"a.bin", "b.xml"}) {
    ASSERT_EQ(RunTool(std::string("xml dump ") + Path(file), out), 0);
    EXPECT_EQ(out, expected) << file;
  }
}

TEST_F(XmlTool, DamagedInputIsReportedAndNothingIsWritten) {
  WriteFile(Path("bad.xml"), "<a><b>x</b><c>");
  WriteFile(Path("out.xml"), "keep");
  std::string out;
  EXPECT_EQ(RunTool("xml convert " + Path("bad.xml") + " " + Path("out.xml") + " --to text", out),
            2);
  EXPECT_EQ(ReadFile(Path("out.xml")), "keep");
  EXPECT_EQ(RunTool("xml dump " + Path("bad.xml"), out), 2);
  EXPECT_EQ(out, "a\n  b\n    \"x\"\n  c\n"); // what was read before the damage
  EXPECT_EQ(RunTool("xml convert " + Path("bad.xml") + " --to text", out), 2);
  EXPECT_EQ(RunTool("xml convert " + Path("bad.xml") + " o --to json", out), 2);
}

// Documents the target form cannot hold are refused, and OUT stays as it was; --force writes
// them all the same, with the same list as a warning.
TEST_F(XmlTool, ConversionsThatWouldLoseDataAreRefused) {
  // Binary XML whose text holds U+0001: <a>x\x01</a>.
  std::string controlInText("SXML\x08\0\0\0\0\0\0\0\x01\0\x04\x02x\0\x01\0\x01\x01"
                            "a",
                            23);
  WriteFile(Path("control.bin"), controlInText);
  // Binary XML whose text is one space, which a text reader drops: <a> </a>.
  WriteFile(Path("space.bin"), std::string("SXML\x06\0\0\0\0\0\0\0\x01\0\x04\x01 \0\x01\x01"
                                           "a",
                                           21));
  // A name the ANSI code page (1252) lacks.
  WriteFile(Path("omega.xml"), "<\xCE\xA9/>");
  struct Case {
    const char *in, *to, *message;
  } cases[] = {
      {"control.bin", "text", "the text of <a> holds U+0001, which XML does not allow"},
      {"omega.xml", "binary", "the name \"\xCE\xA9\" does not fit the ANSI code page 1252"},
      {"space.bin", "text", "the text of <a> is white space only, which readers drop"},
  };
  for (const auto& c : cases) {
    WriteFile(Path("out"), "keep");
    ToolResult refused =
        ::RunTool("setup-tool", {"xml", "convert", Path(c.in), Path("out"), "--to", c.to});
    EXPECT_EQ(refused.ExitCode, 2) << c.in;
    EXPECT_NE(refused.Err.find(c.message), std::string::npos) << refused.Err;
    EXPECT_NE(refused.Err.find("left unchanged (--force writes it all the same)"),
              std::string::npos)
        << refused.Err;
    EXPECT_EQ(ReadFile(Path("out")), "keep");

    ToolResult forced = ::RunTool(
        "setup-tool", {"xml", "convert", Path(c.in), Path("out"), "--to", c.to, "--force"});
    EXPECT_EQ(forced.ExitCode, 0) << forced.Err;
    EXPECT_NE(forced.Err.find(c.message), std::string::npos) << forced.Err;
    EXPECT_NE(ReadFile(Path("out")), "keep");
  }
}
