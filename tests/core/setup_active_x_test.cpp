#include "core/setup_active_x.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "support/temp_machine.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace platform;

namespace {

// A library of the build. Under Wine its Linux path is reached through drive Z:.
std::u16string Library(const char* path) {
#ifdef _WIN32
  std::u16string windowsPath = u"Z:" + Utf8ToUtf16(path);
  std::replace(windowsPath.begin(), windowsPath.end(), u'/', u'\\');
  return windowsPath;
#else
  return Utf8ToUtf16(path);
#endif
}

void SetLog(const std::string& path) {
#ifdef _WIN32
  _putenv_s("KOVA_COM_SERVER_LOG", path.c_str());
#else
  if (path.empty())
    ::unsetenv("KOVA_COM_SERVER_LOG");
  else
    ::setenv("KOVA_COM_SERVER_LOG", path.c_str(), 1);
#endif
}

TEST(SetupActiveX, CallsTheUnregisterExportAndSkipsWhatCannotBeCalled) {
  TempMachine machine;
  std::string log = machine.Outside() + "/calls.txt";
  SetLog(log);
  std::u16string before = GetCurrentDirectory();

  TSetupActiveX::Unregister(Library(KOVA_COM_SERVER));
  TSetupActiveX::Unregister(Library(KOVA_PLAIN_LIBRARY));     // no such export
  TSetupActiveX::Unregister(u"C:\\Missing\\kova_menu32.dll"); // does not load
  TSetupActiveX::CallExport(Library(KOVA_COM_SERVER), "DllUnregisterServer");

  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "DllUnregisterServer\nDllUnregisterServer\n");
  EXPECT_EQ(GetCurrentDirectory(), before);
  SetLog("");
}

} // namespace
