#include "core/setup_active_x.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "support/build_file.h"
#include "support/com_server_log.h"
#include "support/temp_machine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace platform;
using test_support::BuildFile;
using test_support::SetComServerLog;

namespace {

TEST(SetupActiveX, CallsTheUnregisterExportAndSkipsWhatCannotBeCalled) {
  TempMachine machine;
  std::string log = machine.Outside() + "/calls.txt";
  SetComServerLog(log);
  std::u16string before = GetCurrentDirectory();

  TSetupActiveX::Unregister(BuildFile(KOVA_COM_SERVER));
  TSetupActiveX::Unregister(BuildFile(KOVA_PLAIN_LIBRARY));   // no such export
  TSetupActiveX::Unregister(u"C:\\Missing\\kova_menu32.dll"); // does not load
  TSetupActiveX::CallExport(BuildFile(KOVA_COM_SERVER), "DllUnregisterServer");

  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "DllUnregisterServer\nDllUnregisterServer\n");
  EXPECT_EQ(GetCurrentDirectory(), before);
  SetComServerLog("");
}

} // namespace
