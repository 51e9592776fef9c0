// setup-tool build and resources, run as processes.
#include "tools/run_tool.h"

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

class BuildCommand : public testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/kova-build-cmd-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    WriteAll(dir_ / "setup/Install.xml", "<Setup/>");
    WriteAll(dir_ / "setup/English.lng", "[Common]");
    WriteAll(dir_ / "product/KOVA.exe", "player");
    WriteAll(dir_ / "product/Docs/Readme_EN.txt", "readme");
    WriteAll(dir_ / "product/Docs/Readme_10.txt", "ten");
    WriteAll(dir_ / "product/Docs/Readme_9.txt", "nine");
    WriteAll(dir_ / "stub", std::string("\x7f"
                                        "ELF stub bytes",
                                        15));
  }
  void TearDown() override { fs::remove_all(dir_); }

  ToolResult Tool(std::vector<std::string> args) { return RunTool("setup-tool", args); }
  ToolResult Build(const std::string& out) {
    return Tool({"build", "--setup", (dir_ / "setup").string(), "--product",
                 (dir_ / "product").string(), "--stub", (dir_ / "stub").string(), "-o",
                 (dir_ / out).string()});
  }

  fs::path dir_;
};

} // namespace

TEST_F(BuildCommand, SameInputsGiveSameBytesAndTheStubStaysInFront) {
  ASSERT_EQ(Build("a.exe").ExitCode, 0);
  ASSERT_EQ(Build("b.exe").ExitCode, 0);
  std::string a = ReadAll(dir_ / "a.exe");
  EXPECT_EQ(a, ReadAll(dir_ / "b.exe"));
  EXPECT_EQ(a.substr(0, 15), ReadAll(dir_ / "stub"));
  EXPECT_TRUE(fs::status(dir_ / "a.exe").permissions() == fs::status(dir_ / "stub").permissions());
}

TEST_F(BuildCommand, ResourcesListAndExtractGiveThePackagesThatPackMakes) {
  ASSERT_EQ(Build("a.exe").ExitCode, 0);
  ToolResult list = Tool({"resources", (dir_ / "a.exe").string()});
  ASSERT_EQ(list.ExitCode, 0) << list.Err;
  EXPECT_NE(list.Out.find("   10 "), std::string::npos);
  EXPECT_NE(list.Out.find("  SETUP\n"), std::string::npos);
  EXPECT_NE(list.Out.find("  PRODUCT\n"), std::string::npos);
  EXPECT_LT(list.Out.find("SETUP"), list.Out.find("PRODUCT"));

  for (const char* name : {"setup", "product"}) {
    SCOPED_TRACE(name);
    std::string upper = name == std::string("setup") ? "SETUP" : "PRODUCT";
    ASSERT_EQ(Tool({"resources", (dir_ / "a.exe").string(), "--extract", name, "-o",
                    (dir_ / (upper + ".ipk")).string()})
                  .ExitCode,
              0);
    ASSERT_EQ(Tool({"pack", (dir_ / (upper + ".pack")).string(), (dir_ / name).string()}).ExitCode,
              0);
    EXPECT_EQ(ReadAll(dir_ / (upper + ".ipk")), ReadAll(dir_ / (upper + ".pack")));
  }
  ToolResult files = Tool({"list", (dir_ / "PRODUCT.ipk").string()});
  // Natural order, "\" between folders.
  EXPECT_LT(files.Out.find("Docs\\Readme_9.txt"), files.Out.find("Docs\\Readme_10.txt"));

  // Building onto an executable that has packages replaces them.
  WriteAll(dir_ / "product/KOVA.exe", "player 2");
  ASSERT_EQ(
      Tool({"build", "--setup", (dir_ / "setup").string(), "--product", (dir_ / "product").string(),
            "--stub", (dir_ / "a.exe").string(), "-o", (dir_ / "a.exe").string()})
          .ExitCode,
      0);
  ToolResult again = Tool({"resources", (dir_ / "a.exe").string()});
  EXPECT_EQ(again.Out.find("SETUP"), again.Out.rfind("SETUP"));
}

TEST_F(BuildCommand, BadInputsFailWithAMessageAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"build", "--setup", (dir_ / "missing").string(), "--product", (dir_ / "product").string(),
        "--stub", (dir_ / "stub").string(), "-o", (dir_ / "out.exe").string()},
       "not a folder"},
      {{"build", "--setup", (dir_ / "setup").string(), "--product", (dir_ / "product").string(),
        "--stub", (dir_ / "nostub").string(), "-o", (dir_ / "out.exe").string()},
       "the stub is not a file"},
      {{"build", "--setup", (dir_ / "setup").string(), "-o", (dir_ / "out.exe").string()},
       "--setup, --product and -o are required"},
      {{"resources", (dir_ / "stub").string(), "--extract", "SETUP", "-o",
        (dir_ / "out.exe").string()},
       "no resource SETUP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ToolResult r = Tool(c.args);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(dir_ / "out.exe"));
  }
}
