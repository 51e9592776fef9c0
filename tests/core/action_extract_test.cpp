// Extraction of components into a fresh emulated machine: targets, progress, the uninstall
// record and registration, and what happens with locked, identical and missing files.
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/ini_file.h"
#include "core/action_extract.h"
#include "core/extract_helper.h"
#include "core/setup_app_repo.h"
#include "core/setup_errors.h"
#include "core/setup_fixture.h"
#include "host_files.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/messaging.h"
#include "platform/registry.h"
#ifndef _WIN32
#include "platform/host/machine_log.h"
#include "support/machine_logs.h"
#endif

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace setup_test;

std::string Script(const std::string& components) {
  return R"(<setup-script><product>
  <Settings><s name="ProductName" value="Demo App"/><s name="Publisher" value="Demo Inc"/>
    <s name="ProductVersionNo" value="5.4.0"/><s name="HomePage" value="https://demo.example/"/>
  </Settings>
  <Components>)" +
         components + R"(</Components>
</product></setup-script>)";
}

std::string Language() {
  return "[File]\r\nName=English\r\nLangId=1033\r\nFamily=EN\r\n"
         "[Common]\r\nA4=Copying\r\nA7=Finishing\r\nE1=Cannot write %s\r\n"
         "E3=Cannot create folder %s\r\nQM2=File %s is in use\r\n";
}

const std::string AppBytes = "app executable bytes", ReadmeBytes = "readme text";

std::vector<File> ProductFiles() {
  return {{u"App.exe", AppBytes},
          {u"Docs\\Readme_EN.txt", ReadmeBytes},
          {u"Docs\\Readme_DE.txt", "liesmich"}};
}

const char* const ThreeComponents =
    R"(<File name="$DEST\App.exe">App.exe</File>
       <File name="$DEST\Docs\Readme.txt" lang-family="en">Docs\Readme_EN.txt</File>
       <File name="$DEST\Docs\Liesmich.txt" lang-family="DE">Docs\Readme_DE.txt</File>
       <File name="C:\Shared\App.exe">App.exe</File>)";

// A handle kept open as another program would keep it.
class Holder {
public:
  Holder(std::u16string_view path, uint32_t share) {
    handle_ = platform::CreateFile(path, platform::GenericRead, share,
                                   platform::CreationDisposition::OpenExisting);
    EXPECT_NE(handle_, platform::InvalidFileHandle);
  }
  ~Holder() { platform::CloseHandle(handle_); }

private:
  platform::FileHandle handle_;
};

class ActionExtractTest : public SetupFixture {
protected:
  // The uninstall entry outlives the test on Windows.
  void SetUp() override {
    SetupFixture::SetUp();
    TSetupAppRepo::Unregister(u"Demo App");
  }
  void TearDown() override {
    SetupFixture::TearDown();
    TSetupAppRepo::Unregister(u"Demo App");
  }

  TSetup& CreateDemo(const std::string& components,
                     std::u16string_view commandLine = u"/AUTO=C:\\Dest /SILENT") {
    TSetup& s =
        Create(commandLine, {{u"Install.xml", Script(components)}, {u"English.lng", Language()}},
               ProductFiles());
    s.Resources().InitializeLanguages();
    return s;
  }
  std::string HostFile(const std::string& windowsBelowC) const {
    return machine->DriveC() + "/" + windowsBelowC;
  }
#ifndef _WIN32
  static std::vector<platform::host::MachineLogRecord> Boxes() {
    return test_support::MachineLog(platform::host::MachineLogKind::MessageBox);
  }
#endif
  static std::unique_ptr<TZUTIniFile> UninstallIni(std::u16string_view dataPath) {
    TFileStream file(dataPath, fmOpenRead);
    TSetupPackageReader reader(file);
    std::unique_ptr<TMemoryStream> stream;
    EXPECT_TRUE(reader.ExtractFile(u"Uninstall.ini", stream));
    auto ini = std::make_unique<TZUTIniFile>();
    if (stream)
      ini->LoadFromStream(*stream);
    return ini;
  }
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST_F(ActionExtractTest, ExtractsTheLanguagesComponentsAndWritesTheUninstallRecord) {
  TSetup& setup = CreateDemo(ThreeComponents);
  setup.Settings().WriteString(u"Common", u"RemoveContent", u"0");
  setup.Settings().WriteString(u"Uninstall", u"Count", u"99");
  TSetupActionExtract action;
  std::vector<int32_t> progress;
  action.OnProgress = [&](TSetupAction& a) { progress.push_back(a.Progress()); };
  action.Run();

  EXPECT_EQ(progress, (std::vector<int32_t>{33, 66, 100}));
  EXPECT_EQ(Read(HostFile("Dest/App.exe")), AppBytes);
  EXPECT_EQ(Read(HostFile("Dest/Docs/Readme.txt")), ReadmeBytes);
  EXPECT_FALSE(zut::FileExists(u"C:\\Dest\\Docs\\Liesmich.txt"));
  EXPECT_EQ(Read(HostFile("Shared/App.exe")), AppBytes);
  EXPECT_EQ(zut::FileSize(u"C:\\Dest\\Uninstall.exe"), zut::FileSize(zut::GetExeFileName()));

  auto ini = UninstallIni(u"C:\\Dest\\Uninstall.dat");
  EXPECT_EQ(ini->ReadString(u"Common", u"RemoveContent", u""), u"0");
  EXPECT_EQ(ini->ReadSectionText(u"Uninstall"),
            u"0=App.exe\r\nCount=5\r\n1=Docs\\Readme.txt\r\n2=C:\\Shared\\App.exe\r\n"
            u"3=Uninstall.dat\r\n4=Uninstall.exe\r\n");

  std::u16string folder;
  ASSERT_TRUE(TSetupAppRepo::Find(u"Demo App", folder));
  EXPECT_EQ(folder, u"C:\\Dest\\");
}

TEST_F(ActionExtractTest, PortableInstallWritesTheRecordButRegistersNothing) {
  CreateDemo(R"(<File name="$DEST\App.exe">App.exe</File>)", u"/AUTO=C:\\Port /PORTABLE");
  ASSERT_TRUE(setup->HasFlag(sfPortable));
  TSetupActionExtract().Run();
  EXPECT_TRUE(zut::FileExists(u"C:\\Port\\Uninstall.dat"));
  EXPECT_TRUE(zut::FileExists(u"C:\\Port\\Uninstall.exe"));
  std::u16string folder;
  EXPECT_FALSE(TSetupAppRepo::Find(u"Demo App", folder));
}

TEST_F(ActionExtractTest, AMissingComponentStopsTheRunAndLeavesNoRecord) {
  CreateDemo(R"(<File name="$DEST\App.exe">App.exe</File>
                <File name="$DEST\Gone.dll">Gone.dll</File>)");
  try {
    TSetupActionExtract().Run();
    FAIL() << "no error";
  } catch (const EInstallerInstallError& e) {
    EXPECT_EQ(e.Message(),
              u"C:\\Dest\\Gone.dll\r\nCannot locate \"Gone.dll\" file in setup archive");
  }
  EXPECT_TRUE(zut::FileExists(u"C:\\Dest\\App.exe"));
  EXPECT_FALSE(zut::FileExists(u"C:\\Dest\\Uninstall.dat"));
  std::u16string folder;
  EXPECT_FALSE(TSetupAppRepo::Find(u"Demo App", folder));
}

TEST_F(ActionExtractTest, AFolderThatCannotBeMadeGivesTheFolderMessage) {
  CreateDemo(R"(<File name="$DEST\Blocked\App.exe">App.exe</File>)");
  ASSERT_TRUE(zut::ForceDirectories(u"C:\\Dest"));
  test_support::WriteHostFile(HostFile("Dest/Blocked"), "a file in the way");
  try {
    TSetupActionExtract().Run();
    FAIL() << "no error";
  } catch (const EInstallerInstallError& e) {
    EXPECT_EQ(e.Message(),
              u"C:\\Dest\\Blocked\\App.exe\r\nCannot create folder C:\\Dest\\Blocked\\");
  }
}

TEST_F(ActionExtractTest, LockedTargets) {
  struct Case {
    const char* name;
    std::string existing;
    uint32_t share;
    const char* answers;
    bool replaced;          // the target holds the new bytes afterwards
    bool backup;            // target + ".bak" holds the old bytes
    const char* boxAnswers; // the answers the log shows, in order
    const char16_t* error;  // the message when the extraction fails
  } cases[] = {
      {"identical content is kept without a question", AppBytes, platform::FileShareRead, "", false,
       false, "", nullptr},
      {"a file in use that can be renamed is replaced", "old",
       platform::FileShareRead | platform::FileShareDelete, "", true, true, "", nullptr},
      {"retry, then ignore", "old", platform::FileShareRead, "Retry,Ignore", false, false,
       "Retry,Ignore", nullptr},
      {"abort", "old", platform::FileShareRead, "Abort", false, false, "Abort",
       u"C:\\Dest\\App.exe\r\nCannot write C:\\Dest\\App.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef _WIN32
    // Only the emulated machine answers a box as the case says.
    if (*c.answers)
      continue;
#endif
    setup.reset();
    machine.reset(); // before the next one, which remembers the variables it replaces
    machine = std::make_unique<TempMachine>();
    CreateDemo(R"(<File name="$DEST\App.exe">App.exe</File>)");
    ASSERT_TRUE(zut::ForceDirectories(u"C:\\Dest"));
    test_support::WriteHostFile(HostFile("Dest/App.exe"), c.existing);
#ifndef _WIN32
    if (*c.answers)
      ::setenv("SETUP_HOST_ANSWERS", c.answers, 1);
    else
      ::unsetenv("SETUP_HOST_ANSWERS");
#endif
    std::u16string error;
    {
      Holder holder(u"C:\\Dest\\App.exe", c.share);
      try {
        TSetupActionExtract().Run();
      } catch (const EInstallerInstallError& e) {
        error = e.Message();
      }
    }
    EXPECT_EQ(error, c.error ? c.error : u"");
    EXPECT_EQ(Read(HostFile("Dest/App.exe")), c.replaced ? AppBytes : c.existing);
    EXPECT_EQ(zut::FileExists(u"C:\\Dest\\App.exe.bak"), c.backup);
    if (c.backup) {
      EXPECT_EQ(Read(HostFile("Dest/App.exe.bak")), c.existing);
    }
#ifndef _WIN32
    std::string answers;
    for (const auto& box : Boxes()) {
      ASSERT_EQ(box.fields.size(), 5u);
      EXPECT_EQ(box.fields[1], u"File C:\\Dest\\App.exe is in use");
      EXPECT_EQ(box.fields[2], u"Abort,Retry,Ignore");
      EXPECT_EQ(box.fields[3], u"Warning");
      answers += (answers.empty() ? "" : ",") + platform::Utf16ToUtf8(box.fields[4]);
    }
    EXPECT_EQ(answers, c.boxAnswers);
#endif
    // Ignoring a file still completes the run and records it.
    EXPECT_EQ(zut::FileExists(u"C:\\Dest\\Uninstall.dat"), c.error == nullptr);
  }
}

namespace {

// The product of a real run: extraction only.
class TExtractProduct : public TestProductInfo {
public:
  void PopulateActions(const TSetupActionClassProc& proc) override {
    proc(SetupActionExtractClass);
  }
};

const TSetupProductInfoClass ExtractProductClass = {
    u"TExtractProduct", [] { return std::unique_ptr<TSetupProductInfo>(new TExtractProduct); }};

class Recorder : public IInstallerNotify {
public:
  void Notify(int32_t code, intptr_t param) override {
    EXPECT_TRUE(platform::IsMainThread());
    if (code == snStatusText)
      texts.push_back(*reinterpret_cast<const std::u16string*>(param));
    if (code == snFinished)
      finished.push_back(param);
  }
  std::vector<std::u16string> texts;
  std::vector<intptr_t> finished;
};

} // namespace

TEST_F(ActionExtractTest, ASilentStartRunsTheWorkerAndDeliversItsNotificationsHere) {
  ProductInfoClass = &ExtractProductClass;
  TSetup& s = CreateDemo(ThreeComponents);
  auto recorder = std::make_shared<Recorder>();
  s.AddListener(recorder);
  s.Start(true);
  EXPECT_EQ(s.State(), ssFinished);
  EXPECT_FALSE(s.HasErrors());
  EXPECT_EQ(recorder->texts, (std::vector<std::u16string>{u"Copying", u"Finishing"}));
  EXPECT_EQ(recorder->finished, (std::vector<intptr_t>{0}));
  EXPECT_EQ(Read(HostFile("Dest/App.exe")), AppBytes);
  EXPECT_TRUE(zut::FileExists(u"C:\\Dest\\Uninstall.dat"));
  s.RemoveListener(recorder);
}

TEST_F(ActionExtractTest, AFailedRunRecordsTheMessageAsTheOnlyError) {
  ProductInfoClass = &ExtractProductClass;
  TSetup& s = CreateDemo(R"(<File name="$DEST\Gone.dll">Gone.dll</File>)");
  s.Start(true);
  EXPECT_EQ(s.State(), ssFinished);
  ASSERT_EQ(s.Errors().Count(), 1);
  EXPECT_EQ(s.Errors()[0],
            u"C:\\Dest\\Gone.dll\r\nCannot locate \"Gone.dll\" file in setup archive");
}
