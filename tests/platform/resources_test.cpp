#include "machine_fixture.h"
#include "platform/errors.h"
#include "platform/resources.h"
#include "platform/text.h"

#include <fstream>
#include <sstream>

using namespace platform;

namespace {

// Looks up its own resource named by the argument and prints its bytes.
int ResourceRole(const std::vector<std::string>& args) {
  const void* data = nullptr;
  uint64_t size = 0;
  if (!FindResource(Utf8ToUtf16(args.at(0)), RtRcData, data, size))
    return static_cast<int>(GetLastError() & 0xFF);
  std::fwrite(data, 1, size, stdout);
  return 0;
}

const bool resourceRole = RunChildRoleIfAsked("resource", ResourceRole);

class Resources : public MachineTest {
protected:
  std::u16string Path(const char* name) { return Utf8ToUtf16(Root() + "/" + name); }
};

} // namespace

TEST_F(Resources, AppendedResourcesAreFoundInTheCopyAndTheProgramStillRuns) {
  std::string setup(3000, 'S'), product = "product\0bytes";
  std::u16string stub = Utf8ToUtf16(std::filesystem::read_symlink("/proc/self/exe").string());
  ASSERT_TRUE(AppendResources(stub, Path("setup.exe"),
                              {{u"SETUP", RtRcData, setup}, {u"PRODUCT", RtRcData, product}}));
  auto image = ResourceImage::Open(Path("setup.exe"));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->Entries().size(), 2u);
  const void* data = nullptr;
  uint64_t size = 0;
  ASSERT_TRUE(image->Find(u"setup", RtRcData, data, size)) << "names ignore case";
  EXPECT_EQ(std::string(static_cast<const char*>(data), size), setup);
  EXPECT_FALSE(image->Find(u"SKIN", RtRcData, data, size));
  EXPECT_EQ(GetLastError(), ErrorResourceNameNotFound);
  EXPECT_FALSE(image->Find(u"SETUP", 3, data, size));
  EXPECT_EQ(GetLastError(), ErrorResourceTypeNotFound);

  // Replacing one keeps the other; the program's own bytes stay as they were.
  ASSERT_TRUE(AppendResources(Path("setup.exe"), Path("setup.exe"),
                              {{u"Product", RtRcData, "new product"}}));
  image = ResourceImage::Open(Path("setup.exe"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Entries().size(), 2u);
  ASSERT_TRUE(image->Find(u"PRODUCT", RtRcData, data, size));
  EXPECT_EQ(std::string(static_cast<const char*>(data), size), "new product");
  {
    auto readAll = [](const std::string& path) {
      std::ifstream in(path, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      return bytes.str();
    };
    std::string self = readAll("/proc/self/exe"), copy = readAll(Root() + "/setup.exe");
    EXPECT_EQ(copy.substr(0, self.size()), self);
    // One trailer: the replaced one went with its data.
    EXPECT_EQ(copy.find("KOVA-RES", self.size()), copy.size() - 32);
  }

  // The copy runs and finds its own resource.
  FileHandle readEnd, writeEnd;
  ASSERT_TRUE(CreatePipe(readEnd, writeEnd));
  ProcessStartup startup;
  startup.stdOutput = writeEnd;
  auto child =
      CreateProcess(u"\"" + Path("setup.exe") + u"\" --kova-child resource Setup", startup);
  CloseHandle(writeEnd);
  ASSERT_TRUE(child);
  std::string output(4096, '\0');
  uint32_t read = 0;
  ASSERT_TRUE(platform::ReadFile(readEnd, output.data(), 4096, read));
  CloseHandle(readEnd);
  EXPECT_EQ(output.substr(0, read), setup);
  WaitForSingleObject(*child, 10000);
}

TEST_F(Resources, ExecutableWithoutResourcesAndDamagedTrailers) {
  std::ofstream(Root() + "/plain.exe") << "just a program";
  auto image = ResourceImage::Open(Path("plain.exe"));
  ASSERT_TRUE(image);
  const void* data = nullptr;
  uint64_t size = 0;
  EXPECT_FALSE(image->Find(u"SETUP", RtRcData, data, size));
  EXPECT_EQ(GetLastError(), ErrorResourceDataNotFound);

  ASSERT_TRUE(AppendResources(Path("plain.exe"), Path("res.exe"), {{u"SETUP", RtRcData, "abc"}}));
  std::ifstream in(Root() + "/res.exe", std::ios::binary);
  std::string good((std::istreambuf_iterator<char>(in)), {});
  size_t footer = good.size() - 32;
  struct Case {
    size_t at;
    char value;
  } damage[] = {{footer + 8, 2},                         // unknown version
                {footer + 12, 9},                        // more entries than the table holds
                {footer + 16, 1},                        // table offset off by one
                {footer - 11, static_cast<char>(0x7F)}}; // resource size beyond the data
  for (const auto& d : damage) {
    std::string bytes = good;
    bytes[d.at] = d.value;
    std::ofstream(Root() + "/bad.exe", std::ios::binary) << bytes;
    EXPECT_FALSE(ResourceImage::Open(Path("bad.exe"))) << d.at;
    EXPECT_EQ(GetLastError(), ErrorBadFormat);
  }
  EXPECT_FALSE(ResourceImage::Open(Path("missing.exe")));
  EXPECT_EQ(GetLastError(), ErrorFileNotFound);
}
