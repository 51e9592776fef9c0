// setup-tool build and resources on a Windows stub: the packages go into the PE file's
// resource section, which the loader and a code signature must both accept.
#include "tools/run_tool.h"

#include <cstdint>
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

uint32_t Get(const std::string& bytes, size_t offset, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes.at(offset + i));
  return value;
}

void Put(std::string& bytes, size_t offset, uint32_t value, int size) {
  for (int i = 0; i < size; ++i)
    bytes.at(offset + i) = static_cast<char>(value >> (8 * i));
}

// The smallest image with the layout a linker gives our stub: headers, code, and the base
// relocations last, which the resource section has to be put in front of.
constexpr size_t PeOffset = 0x40, Optional = PeOffset + 24, Directories = Optional + 96,
                 Sections = Optional + 224;
const std::string RelocationBlock("\x00\x10\x00\x00\x0c\x00\x00\x00\x10\x30\x00\x00", 12);

std::string TinyPe() {
  std::string pe(0x600, '\0');
  pe[0] = 'M';
  pe[1] = 'Z';
  Put(pe, 0x3C, PeOffset, 4);
  pe.replace(PeOffset, 4, std::string("PE\0\0", 4));
  Put(pe, PeOffset + 4, 0x14C, 2);   // i386
  Put(pe, PeOffset + 6, 2, 2);       // sections
  Put(pe, PeOffset + 20, 224, 2);    // optional header size
  Put(pe, PeOffset + 22, 0x102, 2);  // executable, 32-bit
  Put(pe, Optional, 0x10B, 2);       // PE32
  Put(pe, Optional + 16, 0x1000, 4); // entry point
  Put(pe, Optional + 28, 0x400000, 4);
  Put(pe, Optional + 32, 0x1000, 4); // section alignment
  Put(pe, Optional + 36, 0x200, 4);  // file alignment
  Put(pe, Optional + 40, 4, 2);
  Put(pe, Optional + 48, 4, 2);
  Put(pe, Optional + 56, 0x3000, 4); // size of image
  Put(pe, Optional + 60, 0x200, 4);  // size of headers
  Put(pe, Optional + 68, 2, 2);      // GUI
  Put(pe, Optional + 92, 16, 4);     // directories
  Put(pe, Directories + 8 * 5, 0x2000, 4);
  Put(pe, Directories + 8 * 5 + 4, 12, 4);
  auto section = [&](int index, const char* name, uint32_t rva, uint32_t raw, uint32_t size,
                     uint32_t flags) {
    size_t at = Sections + 40 * index;
    pe.replace(at, 8, std::string(name, 8));
    Put(pe, at + 8, size, 4);
    Put(pe, at + 12, rva, 4);
    Put(pe, at + 16, 0x200, 4);
    Put(pe, at + 20, raw, 4);
    Put(pe, at + 36, flags, 4);
  };
  section(0, ".text\0\0\0", 0x1000, 0x200, 0x10, 0x60000020);
  section(1, ".reloc\0\0", 0x2000, 0x400, 12, 0x42000040);
  pe.replace(0x200, 3, "\xC3\xC3\xC3");
  pe.replace(0x400, RelocationBlock.size(), RelocationBlock);
  return pe;
}

// The PE checksum, computed here independently of the tool.
uint32_t Checksum(std::string bytes) {
  size_t field = Optional + 64;
  Put(bytes, field, 0, 4);
  if (bytes.size() % 2)
    bytes += '\0';
  uint64_t sum = 0;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    sum += Get(bytes, i, 2);
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return static_cast<uint32_t>(((sum & 0xFFFF) + (sum >> 16)) + bytes.size());
}

class PeBuild : public testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/kova-pe-build-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    WriteAll(dir_ / "setup/Install.xml", "<Setup/>");
    WriteAll(dir_ / "product/KOVA.exe", std::string(70001, 'k'));
    WriteAll(dir_ / "stub.exe", TinyPe());
  }
  void TearDown() override { fs::remove_all(dir_); }

  ToolResult Tool(std::vector<std::string> args) { return RunTool("setup-tool", args); }
  ToolResult Build(const fs::path& stub, const std::string& out) {
    return Tool({"build", "--setup", (dir_ / "setup").string(), "--product",
                 (dir_ / "product").string(), "--stub", stub.string(), "-o",
                 (dir_ / out).string()});
  }

  fs::path dir_;
};

} // namespace

TEST_F(PeBuild, PackagesBecomeResourcesAndTheRelocationsMoveBehindThem) {
  ToolResult built = Build(dir_ / "stub.exe", "a.exe");
  ASSERT_EQ(built.ExitCode, 0) << built.Err;
  std::string a = ReadAll(dir_ / "a.exe");

  ToolResult list = Tool({"resources", (dir_ / "a.exe").string()});
  ASSERT_EQ(list.ExitCode, 0) << list.Err;
  EXPECT_NE(list.Out.find("   10 "), std::string::npos) << list.Out;
  EXPECT_NE(list.Out.find("  SETUP\n"), std::string::npos) << list.Out;
  EXPECT_NE(list.Out.find("  PRODUCT\n"), std::string::npos) << list.Out;
  for (const char* name : {"SETUP", "product"}) {
    SCOPED_TRACE(name);
    std::string folder = name == std::string("SETUP") ? "setup" : "product";
    ASSERT_EQ(Tool({"resources", (dir_ / "a.exe").string(), "--extract", name, "-o",
                    (dir_ / (folder + ".ipk")).string()})
                  .ExitCode,
              0);
    ASSERT_EQ(
        Tool({"pack", (dir_ / (folder + ".pack")).string(), (dir_ / folder).string()}).ExitCode, 0);
    EXPECT_EQ(ReadAll(dir_ / (folder + ".ipk")), ReadAll(dir_ / (folder + ".pack")));
  }

  // The headers describe the file as the loader will map it.
  ASSERT_EQ(Get(a, PeOffset + 6, 2), 3u);
  EXPECT_EQ(a.substr(Sections + 40, 8), std::string(".rsrc\0\0\0", 8));
  EXPECT_EQ(Get(a, Directories + 8 * 2, 4), Get(a, Sections + 40 + 12, 4));
  uint32_t relocationRva = Get(a, Directories + 8 * 5, 4);
  EXPECT_EQ(relocationRva, Get(a, Sections + 80 + 12, 4));
  EXPECT_GT(relocationRva, Get(a, Sections + 40 + 12, 4) + Get(a, Sections + 40 + 8, 4) - 1);
  EXPECT_EQ(a.substr(Get(a, Sections + 80 + 20, 4), 12), RelocationBlock);
  EXPECT_EQ(Get(a, Optional + 56, 4), relocationRva + 0x1000);
  EXPECT_EQ(a.size() % 0x200, 0u);
  EXPECT_EQ(Get(a, Optional + 64, 4), Checksum(a));

  // Same inputs, same bytes; building onto the result replaces its packages.
  ASSERT_EQ(Build(dir_ / "stub.exe", "b.exe").ExitCode, 0);
  EXPECT_EQ(ReadAll(dir_ / "b.exe"), a);
  ASSERT_EQ(Build(dir_ / "a.exe", "c.exe").ExitCode, 0);
  EXPECT_EQ(ReadAll(dir_ / "c.exe"), a);
}

TEST_F(PeBuild, StubsItCannotRewriteAreRefusedAndNothingIsWritten) {
  std::string signedStub = TinyPe();
  Put(signedStub, Directories + 8 * 4, 0x600, 4);
  Put(signedStub, Directories + 8 * 4 + 4, 8, 4);
  std::string damaged = TinyPe();
  Put(damaged, 0x3C, 0x7FFFFFF0, 4);
  std::string cutShort = TinyPe().substr(0, 0x500);
  std::string badTree = TinyPe();
  Put(badTree, Directories + 8 * 2, 0x1000, 4); // "resources" that are the code
  Put(badTree, Directories + 8 * 2 + 4, 0x10, 4);
  Put(badTree, 0x200 + 12, 0x101, 2); // entries beyond the section
  struct Case {
    const char* what;
    std::string stub;
    const char* message;
  } cases[] = {
      {"signed", signedStub, "the stub is signed"},
      {"trailing bytes", TinyPe() + "overlay", "data after its last section"},
      {"no PE header", damaged, "lies outside the file"},
      {"cut short", cutShort, "lies outside the file"},
      {"damaged resource tree", badTree, "damaged PE file"},
      {"neither kind", "#!/bin/sh\n", "neither a Windows PE nor a Linux ELF file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(dir_ / "bad.exe", c.stub);
    ToolResult r = Build(dir_ / "bad.exe", "out.exe");
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(dir_ / "out.exe"));
  }
}

// The real Windows stub, when the Windows build is there: its own manifest and version
// information survive, and the result can be signed and verified.
TEST_F(PeBuild, TheWindowsStubKeepsItsResourcesAndTheSetupCanBeSigned) {
  const char* given = std::getenv("KOVA_WIN32_STUB");
  fs::path stub =
      given ? fs::path(given) : fs::path(KOVA_SOURCE_DIR) / "build-win32/bin/setup-stub.exe";
  if (!fs::exists(stub))
    GTEST_SKIP() << stub << " is missing: run 'make win32' (or set KOVA_WIN32_STUB)";
  if (std::system("command -v osslsigncode >/dev/null && command -v openssl >/dev/null") != 0)
    GTEST_SKIP() << "osslsigncode or openssl is missing (scripts/install-deps installs them)";

  ToolResult before = Tool({"resources", stub.string()});
  ASSERT_EQ(before.ExitCode, 0) << before.Err;
  EXPECT_NE(before.Out.find("   24 "), std::string::npos) << before.Out; // manifest
  EXPECT_NE(before.Out.find("   16 "), std::string::npos) << before.Out; // version
  ToolResult built = Build(stub, "setup.exe");
  ASSERT_EQ(built.ExitCode, 0) << built.Err;
  ToolResult after = Tool({"resources", (dir_ / "setup.exe").string()});
  ASSERT_EQ(after.ExitCode, 0) << after.Err;
  EXPECT_NE(after.Out.find(before.Out), std::string::npos) << after.Out;
  EXPECT_NE(after.Out.find("  PRODUCT\n"), std::string::npos) << after.Out;

  ToolResult signing = RunTool(
      "/bin/sh", {"-c",
                  "set -e; cd \"$0\"; openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem"
                  " -out cert.pem -days 1 -subj /CN=KOVA-test 2>/dev/null;"
                  " osslsigncode sign -certs cert.pem -key key.pem -in setup.exe -out signed.exe;"
                  " osslsigncode verify -CAfile cert.pem -in signed.exe",
                  dir_.string()});
  EXPECT_EQ(signing.ExitCode, 0) << signing.Out << signing.Err;
  // A signed setup is still read as before; a signed stub is refused (see above).
  ToolResult signedList = Tool({"resources", (dir_ / "signed.exe").string()});
  EXPECT_EQ(signedList.Out, after.Out) << signedList.Err;
}
