#include "core/setup_active_x.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "support/temp_machine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace platform;

namespace {

TEST(SetupActiveX, CallsTheUnregisterExportAndSkipsWhatCannotBeCalled) {
  TempMachine machine;
  std::string log = machine.Outside() + "/calls.txt";
  ::setenv("KOVA_COM_SERVER_LOG", log.c_str(), 1);
  std::u16string before = GetCurrentDirectory();

  TSetupActiveX::Unregister(Utf8ToUtf16(KOVA_COM_SERVER));
  TSetupActiveX::Unregister(Utf8ToUtf16(KOVA_PLAIN_LIBRARY)); // no such export
  TSetupActiveX::Unregister(u"C:\\Missing\\kova_menu32.dll"); // does not load
  TSetupActiveX::CallExport(Utf8ToUtf16(KOVA_COM_SERVER), "DllUnregisterServer");

  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "DllUnregisterServer\nDllUnregisterServer\n");
  EXPECT_EQ(GetCurrentDirectory(), before);
  ::unsetenv("KOVA_COM_SERVER_LOG");
}

} // namespace
