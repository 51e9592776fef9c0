// A setup object over a fresh machine for the product actions' tests: a script and English
// strings with the keys the actions use, the machine's Windows version, and (on the host) the
// emulated machine's logs.
#pragma once

#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/os_version.h"
#include "core/setup_fixture.h"
#ifndef _WIN32
#include "platform/host/host_config.h"
#include "platform/host/machine_log.h"
#include "support/machine_logs.h"
#endif

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace product_test {

#ifndef _WIN32
using test_support::MachineLog;
#endif

inline std::string EnglishStrings() {
  return "[File]\r\nName=English\r\nLangId=1033\r\nFamily=EN\r\n"
         "[Common]\r\nA2=Creating shortcuts\r\nA8=Closing programs\r\nE4=Cancelled\r\n"
         "[PageIntegration]\r\nLB1=Shortcuts\r\nCB1=On the desktop\r\nCB2=In the Start menu\r\n"
         "LB2=&Integration\r\nCB3=Associate &files\r\nCB4=Integrate into &Windows\r\n"
         "CB5=Context &menu\r\n"
         "[PageAddons]\r\nTitle=Add-ons\r\nCB1=Viewer\r\nCB2=Extensions\r\nCB3=Partner links\r\n";
}

inline std::string Script(const std::string& shortcuts = "") {
  return R"(<setup-script><product>
  <Settings><s name="ProductName" value="Demo"/><s name="ProductVersion" value="5.40"/></Settings>
  <Shortcuts>)" +
         shortcuts + R"(</Shortcuts>
</product></setup-script>)";
}

class ProductActionTest : public setup_test::SetupFixture {
protected:
  // A setup of the command line with the English strings loaded; extra files join the
  // setup package.
  TSetup& CreateSetup(std::u16string_view commandLine, const std::string& script = Script(),
                      std::vector<setup_test::File> setupFiles = {},
                      std::vector<setup_test::File> productFiles = {}) {
    setupFiles.insert(setupFiles.begin(),
                      {{u"Install.xml", script}, {u"English.lng", EnglishStrings()}});
    TSetup& s = Create(commandLine, setupFiles, productFiles);
    s.Resources().InitializeLanguages();
    return s;
  }

  // Makes the emulated machine play the Windows version (7, 8, 10 or 11). Windows is the
  // version it is: there, false when that is another one.
  bool PlayWindows(int version) {
#ifdef _WIN32
    const int running = zut::IsWin11OrLater()   ? 11
                        : zut::IsWin10OrLater() ? 10
                        : zut::IsWin8OrLater()  ? 8
                                                : 7;
    return running == version;
#else
    platform::host::HostConfig config = platform::host::LoadHostConfig();
    config.windows = version;
    config.build = platform::host::DefaultBuild(version);
    EXPECT_TRUE(platform::host::SaveHostConfig(machine->Root(), config));
    return true;
#endif
  }

  // A file of the emulated drive C: (path below it with "/").
  std::string OnDriveC(const std::string& path) const {
    return machine->DriveC() + "/" + path;
  }
};

// Captures the status texts a run shows.
class StatusRecorder : public IInstallerNotify {
public:
  void Notify(int32_t code, intptr_t param) override {
    if (code == snStatusText)
      Texts.push_back(*reinterpret_cast<const std::u16string*>(param));
  }
  std::vector<std::u16string> Texts;
};

} // namespace product_test
