#include "machine_fixture.h"
#include "platform/errors.h"
#include "platform/library.h"
#include "platform/text.h"

#include <fstream>

using namespace platform;

namespace {
class Libraries : public MachineTest {};
} // namespace

TEST_F(Libraries, LoadsASharedObjectNamedLikeADllAndFindsExports) {
  // The C library stands in for a product library: any shared object will do.
  std::filesystem::path folder = DriveC() / "KOVA";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file("/lib/x86_64-linux-gnu/libm.so.6", folder / "Shell.dll");
  ModuleHandle module = LoadLibrary(u"C:\\KOVA\\Shell.dll");
  ASSERT_NE(module, nullptr) << GetLastError();
  auto* cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(module, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(GetProcAddress(module, "DllUnregisterServer"), nullptr);
  EXPECT_EQ(GetLastError(), ErrorProcNotFound);
  EXPECT_TRUE(FreeLibrary(module));

  EXPECT_EQ(LoadLibrary(u"C:\\KOVA\\Missing.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ErrorModNotFound);
  std::ofstream(folder / "Text.dll") << "no library";
  EXPECT_EQ(LoadLibrary(u"C:\\KOVA\\Text.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ErrorBadExeFormat);
}
