// setup-tool skin build and dump, and the default skins the setup programs carry.
#include "tools/run_tool.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class SkinCommand : public testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/kova-skin-cmd-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "textures/my");
    fs::copy_file(fs::path(KOVA_SOURCE_DIR) / "src/toolkit/skins/textures/light/checkbox.png",
                  dir_ / "textures/my/box.png");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Source(const std::string& text) { std::ofstream(dir_ / "my.skin") << text; }
  ToolResult Tool(std::vector<std::string> args) { return RunTool("setup-tool", args); }
  std::string Bin(const char* name) {
    return std::string(std::getenv("KOVA_BIN_DIR")) + "/" + name;
  }

  fs::path dir_;
};

TEST_F(SkinCommand, BuildsAndDumpsEveryKind) {
  Source("# a test skin\n"
         "Base.Colors.Text      color   #102030\n"
         "Base.Colors.Glass     color   #80102030\n"
         "Base.Colors.Faded     color   #102030 opacity=128\n"
         "Base.Colors.Off       color   none\n"
         "Base.Colors.Link      color   @Base.Colors.Text\n"
         "Base.Fonts.Default    font    name=\"Segoe UI\" height=-12\n"
         "Base.Fonts.Title      font    @Base.Fonts.Default style=bold+italic\n"
         "Base.Margins.Pad      margins 1,2,3,4\n"
         "Base.Margins.Radius   integer 8\n"
         "Base.Textures.Box     texture box.png box.png@192 frames=12 mode=centered\n"
         "Base.Textures.Same    texture @Base.Textures.Box\n"
         "Base.Margins.Pad      margins 5\n");
  ToolResult built =
      Tool({"skin", "build", (dir_ / "my.skin").string(), "-o", (dir_ / "my.bin").string()});
  ASSERT_EQ(built.ExitCode, 0) << built.Err;
  ToolResult dump = Tool({"skin", "dump", (dir_ / "my.bin").string()});
  ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
  EXPECT_EQ(dump.Out, "Base.Colors.Text\tcolor\t#102030\n"
                      "Base.Colors.Glass\tcolor\t#80102030\n"
                      "Base.Colors.Faded\tcolor\t#80102030\n"
                      "Base.Colors.Off\tcolor\tnone\n"
                      "Base.Colors.Link\tcolor\t#102030\n"
                      "Base.Fonts.Default\tfont\tSegoe UI,-12,none\n"
                      "Base.Fonts.Title\tfont\tSegoe UI,-12,bold+italic\n"
                      "Base.Margins.Pad\tmargins\t5,5,5,5\n"
                      "Base.Margins.Radius\tinteger\t8\n"
                      "Base.Textures.Box\ttexture\t16x192@96;16x192@192\n"
                      "Base.Textures.Same\ttexture\t16x192@96;16x192@192\n");
}

TEST_F(SkinCommand, FaultsNameTheLineAndWriteNothing) {
  struct Case {
    std::string line, message;
  } cases[] = {
      {"A.Colors.X color #12345", "my.skin:1: \"#12345\" is not a colour"},
      {"A.Colors.X colour #123456", "\"colour\" is not a kind"},
      {"A.Textures.X texture missing.png", "missing.png"},
      {"A.Textures.X texture box.png frames=5", "does not divide into 5 equal frames"},
      {"A.Margins.X margins 1,2,3", "margins are L,T,R,B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Source(c.line + "\n");
    ToolResult r =
        Tool({"skin", "build", (dir_ / "my.skin").string(), "-o", (dir_ / "my.bin").string()});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(dir_ / "my.bin"));
  }
  std::ofstream(dir_ / "damaged.bin") << "TPF0\x1ETZUTRootResourceCollectionImpl";
  ToolResult r = Tool({"skin", "dump", (dir_ / "damaged.bin").string()});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("Invalid component stream"), std::string::npos) << r.Err;
}

// The setup program carries both skins, and a setup built from it keeps them.
TEST_F(SkinCommand, TheSetupProgramCarriesTheDefaultSkins) {
  for (const char* program : {"setup-stub", "KOVA-Setup.exe"}) {
    SCOPED_TRACE(program);
    ToolResult light = Tool({"skin", "dump", Bin(program)});
    ASSERT_EQ(light.ExitCode, 0) << light.Err;
    EXPECT_NE(light.Out.find("Labels.Colors.TextHyperlink\tcolor\t#D96300\n"), std::string::npos);
    EXPECT_NE(light.Out.find("Popup.Margins.Borders\tmargins\t2,2,2,2\n"), std::string::npos);
    EXPECT_EQ(light.Out.find("Diagram.Colors."), std::string::npos);
    ToolResult dark = Tool({"skin", "dump", Bin(program), "--dark", "--windows", "11"});
    ASSERT_EQ(dark.ExitCode, 0) << dark.Err;
    EXPECT_NE(dark.Out.find("Labels.Colors.TextHyperlink\tcolor\t#DE8C33\n"), std::string::npos);
    EXPECT_NE(dark.Out.find("EditBox.Colors.Text\tcolor\t#FFFFFF\n"), std::string::npos);
    EXPECT_NE(dark.Out.find("Popup.Margins.Borders\tmargins\t6,6,6,6\n"), std::string::npos);
    EXPECT_NE(dark.Out.find("Diagram.Colors.LinkBaseColor\tcolor\t"), std::string::npos);
  }
}

TEST_F(SkinCommand, ResourcesAddAttachesFiles) {
  std::ofstream(dir_ / "stub", std::ios::binary) << std::string("\x7f"
                                                                "ELF stub",
                                                                8);
  std::ofstream(dir_ / "data") << "payload";
  ToolResult add = Tool({"resources", (dir_ / "stub").string(), "--add",
                         "EXTRA=" + (dir_ / "data").string(), "-o", (dir_ / "stub").string()});
  ASSERT_EQ(add.ExitCode, 0) << add.Err;
  ToolResult list = Tool({"resources", (dir_ / "stub").string()});
  EXPECT_NE(list.Out.find("           7  EXTRA\n"), std::string::npos) << list.Out;
  EXPECT_EQ(Tool({"resources", (dir_ / "stub").string(), "--add", "EXTRA"}).ExitCode, 2);
}

} // namespace
