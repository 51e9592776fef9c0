#include "ZUT/Base/file_system.h"
#include "ZUT/Base/shell.h"
#include "core/setup_errors.h"
#include "core/setup_fixture.h"
#include "platform/shell_folders.h"
#include "platform/text.h"

namespace {

using namespace setup_test;

const TSetupFlags A = FlagBit(sfAuto), P = FlagBit(sfPortable), U = FlagBit(sfUpdate),
                  S = FlagBit(sfSilent), R = FlagBit(sfRun), N = FlagBit(sfNoBackup);

class SetupTest : public SetupFixture {};

TEST_F(SetupTest, RunModeOfTheInstalledUninstaller) {
  struct Case {
    std::u16string_view commandLine;
    TSetupFlags flags;
  } cases[] = {
      {u"", 0},
      {u"/AUTO", A},
      {u"/auto /silent", A | S},
      {u"/SILENT", 0}, // only together with AUTO
      {u"/AUTO=C:\\Other /UPDATE /PORTABLE /NOBACKUP /RUN", A},
  };
  for (const Case& c : cases) {
    TSetup& s = Create(c.commandLine, {}, {{u"uninstall.ini", "[Uninstall]\r\nCount=0\r\n"}});
    EXPECT_EQ(s.Mode(), smUninstall) << platform::Utf16ToUtf8(c.commandLine);
    EXPECT_EQ(s.Flags(), c.flags) << platform::Utf16ToUtf8(c.commandLine);
    EXPECT_EQ(s.DestPath(), u"") << platform::Utf16ToUtf8(c.commandLine);
  }
}

// The data file beside Uninstall.exe makes the run an uninstall whatever it holds; a record
// that is not whole stops the setup before it has decided anything else.
TEST_F(SetupTest, TheInstalledUninstallersDamagedRecordIsRefused) {
  struct Case {
    const char* name;
    std::vector<File> product;
    bool isUninstallData;
  } cases[] = {
      {"data file without a record", {{u"Other.txt", "x"}}, true},
      {"record without its list", {{u"Uninstall.ini", "[Files]\r\n"}}, false},
  };
  for (const Case& c : cases) {
    const TSetupPackageSource plain =
        Packages({{u"Install.xml", DefaultScript()}, {u"English.lng", EnglishLng()}}, c.product);
    const bool isUninstallData = c.isUninstallData;
    const TSetupPackageSource source = [plain, isUninstallData] {
      TSetupPackageStreams streams = plain();
      streams.ProductIsUninstallData = isUninstallData;
      return streams;
    };
    try {
      TSetup s(u"/AUTO /SILENT", source);
      ADD_FAILURE() << c.name << ": mode " << s.Mode();
    } catch (const EInstallerGeneralError& e) {
      EXPECT_TRUE(e.Message().starts_with(u"The uninstall data is damaged: ")) << c.name;
    }
  }
}

TEST_F(SetupTest, RunModeOfAnInstall) {
  TestProductInfo::Copies()[u"C:\\UPD\\"] = {150, false};
  TestProductInfo::Copies()[u"C:\\PORT\\"] = {150, true};
  TestProductInfo::Copies()[u"C:\\OLD\\"] = {99, true};
  struct Case {
    std::u16string_view commandLine;
    TSetupFlags flags;
    std::u16string_view dest; // empty: the default folder
  } cases[] = {
      {u"", 0, u""},
      {u"/SILENT /NOBACKUP /PORTABLE", 0, u""}, // without AUTO no switch counts
      {u"/AUTO", A, u""},
      {u"/AUTO=C:\\Dest /NOBACKUP /RUN /PORTABLE /SILENT", A | N | R | P | S, u"C:\\Dest\\"},
      {u"-AUTO C:\\My Programs\\Demo -silent", A | S, u"C:\\My Programs\\Demo\\"},
      {u"/AUTO=C:\\My Programs\\Demo", A, u"C:\\My\\"}, // after "=" a value ends at a blank
      {u"/AUTOX=C:\\Dest", 0, u""},
      {u"/AUTO=C:\\Upd /UPDATE /SILENT /PORTABLE", A | U, u"C:\\Upd\\"},
      {u"/AUTO=C:\\Upd /RUN", A | U | R, u"C:\\Upd\\"},
      {u"/AUTO=C:\\Port", A | U | P, u"C:\\Port\\"},
      {u"/AUTO=C:\\Old", A, u"C:\\Old\\"}, // not updatable: its portability does not count
  };
  for (const Case& c : cases) {
    TSetup& s = Create(c.commandLine);
    const std::string label = platform::Utf16ToUtf8(c.commandLine);
    EXPECT_EQ(s.Mode(), smInstall) << label;
    EXPECT_EQ(s.Flags(), c.flags) << label;
    EXPECT_EQ(s.DestPath(),
              c.dest.empty() ? s.Resources().ProgramFilesFolder() + u"Demo\\" : c.dest)
        << label;
  }
}

TEST_F(SetupTest, DefaultFolderWithAnUpdatableCopyIsAnUpdate) {
  TSetup& first = Create(u"");
  const std::u16string folder = first.DestPath();
  TestProductInfo::Copies()[zut::UpperCase(folder)] = {199, false};
  EXPECT_EQ(Create(u"").Flags(), U);
  EXPECT_EQ(Create(u"/AUTO /UPDATE").Flags(), A | U);
}

TEST_F(SetupTest, UpdateWithoutUpdatableCopyFails) {
  TestProductInfo::Copies()[u"C:\\NEW\\"] = {254, false};
  struct Case {
    std::u16string_view commandLine, message;
  } cases[] = {
      {u"/AUTO=C:\\Empty /UPDATE", u"Cannot install update on v0.00"},
      {u"/AUTO=C:\\New /UPDATE /SILENT", u"Cannot install update on v0.25"},
  };
  for (const Case& c : cases) {
    try {
      Create(c.commandLine);
      ADD_FAILURE() << platform::Utf16ToUtf8(c.commandLine);
    } catch (const EInstallerUpdateError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(SetupInstance, nullptr); // a failed construction leaves no instance behind
  }
}

TEST_F(SetupTest, PortableSwitchInsideProgramFilesIsDroppedByTheNextCheck) {
  TSetup& s = Create(u"/AUTO /PORTABLE");
  EXPECT_TRUE(s.HasFlag(sfPortable)); // added after the destination was checked
  EXPECT_TRUE(s.CheckFlags());
  EXPECT_FALSE(s.HasFlag(sfPortable));
}

TEST_F(SetupTest, SetDestPath) {
  TSetup& s = Create(u"/AUTO=C:\\Dest");
  const int loads = TestProductInfo::Loads();
  s.SetDestPath(u"C:\\Dest\\");
  EXPECT_EQ(TestProductInfo::Loads(), loads); // the same text: nothing re-read
  s.SetDestPath(u"c:\\dest");
  EXPECT_EQ(TestProductInfo::Loads(), loads + 1);
  EXPECT_EQ(s.DestPath(), u"c:\\dest\\");

  TestProductInfo::Copies()[u"D:\\PORTABLE\\"] = {100, true};
  s.SetDestPath(u"D:\\Portable");
  EXPECT_EQ(s.Flags(), A | U | P);
  s.SetDestPath(u"D:\\Elsewhere");
  EXPECT_EQ(s.Flags(), A | P); // portability is never removed by a folder outside
  s.SetDestPath(s.Resources().ProgramFilesFolder() + u"Demo");
  EXPECT_EQ(s.Flags(), A);
  EXPECT_TRUE(s.IsProgramFilesPath());
  // The native folder counts as Program Files too, in any case.
  s.SetDestPath(zut::LowerCase(s.Resources().NativeProgramFilesFolder()) + u"x");
  EXPECT_TRUE(s.IsProgramFilesPath());

  s.SetDestPath(u"Z:\\work\\.\\sub");
  EXPECT_EQ(s.DestPath(), u"Z:\\work\\sub\\");
  s.SetDestPath(u"");
  EXPECT_EQ(s.DestPath(), u"");
}

TEST_F(SetupTest, SetFlags) {
  TSetup& s = Create(u"/AUTO=C:\\Dest");
  s.SetFlag(sfAuto, true); // unchanged: nothing
  s.SetFlag(sfNoBackup, true);
  EXPECT_EQ(s.Flags(), A | N);
  for (TSetupFlag flag : {sfAuto, sfSilent}) {
    try {
      s.SetFlag(flag, !s.HasFlag(flag));
      ADD_FAILURE();
    } catch (const EInstallerMysteryError& e) {
      EXPECT_EQ(e.Message(), u"Invalid Arguments");
    }
  }
  s.SetFlag(sfUpdate, true); // nothing updatable there
  EXPECT_EQ(s.Flags(), A | N);
  s.SetDestPath(s.Resources().ProgramFilesFolder() + u"Demo");
  s.SetFlag(sfPortable, true);
  EXPECT_EQ(s.Flags(), A | N);
}

class RecordingListener : public IInstallerNotify {
public:
  RecordingListener(std::vector<std::string>& log, std::string name) : log_(log), name_(name) {}
  void Notify(int32_t code, intptr_t param) override {
    log_.push_back(name_ + ":" + std::to_string(code) + ":" + std::to_string(param));
  }

private:
  std::vector<std::string>& log_;
  std::string name_;
};

TEST_F(SetupTest, NotificationsReachListenersLastRegisteredFirst) {
  TSetup& s = Create(u"");
  std::vector<std::string> log;
  auto first = std::make_shared<RecordingListener>(log, "first");
  auto second = std::make_shared<RecordingListener>(log, "second");
  auto removed = std::make_shared<RecordingListener>(log, "removed");
  s.AddListener(first);
  s.AddListener(removed);
  s.AddListener(second);
  s.RemoveListener(removed);
  s.DispatchNotification(snProgress, (50 << 16) | 7);
  EXPECT_EQ(log, (std::vector<std::string>{"second:2:3276807", "first:2:3276807"}));

  s.Resources().InitializeLanguages();
  EXPECT_FALSE(s.Cancelled());
  s.DispatchNotification(snFinished, 1);
  EXPECT_EQ(s.State(), ssFinished);
  ASSERT_TRUE(s.HasErrors());
  EXPECT_EQ(s.Errors()[0], u"Cancelled");
  EXPECT_TRUE(s.Cancelled()) << "a terminated run ends as cancelled, not as failed";
}

// Records each notification with whether it ran on the main thread, and status texts.
class ThreadCheckingListener : public IInstallerNotify {
public:
  void Notify(int32_t code, intptr_t param) override {
    std::string entry = std::to_string(code) + (platform::IsMainThread() ? "@main" : "@other");
    if (code == snStatusText)
      entry += ":" + platform::Utf16ToUtf8(*reinterpret_cast<const std::u16string*>(param));
    log.push_back(entry);
  }
  std::vector<std::string> log;
};

TEST_F(SetupTest, WorkerNotificationsAreDeliveredOnTheMainThreadInOrder) {
  TSetup& s = Create(u"");
  auto listener = std::make_shared<ThreadCheckingListener>();
  s.AddListener(listener);
  platform::Thread worker([&s] {
    s.Notify(snProgress, 1);
    s.NotifyText(snStatusText, u"Extracting \u00e9");
    s.NotifyText(snStatusText, u"");
    s.Notify(snFinished, 0);
  });
  platform::Waitable* objects[] = {&worker};
  EXPECT_EQ(platform::MsgWaitForObjects(objects, 10000), platform::WaitObject0);
  EXPECT_EQ(listener->log, (std::vector<std::string>{"2@main", "4@main:Extracting \xC3\xA9",
                                                     "4@main:", "1@main"}));
  EXPECT_EQ(s.State(), ssFinished);

  // A WM_COPYDATA that does not name the window itself as its sender reaches no listener.
  listener->log.clear();
  const std::u16string text = u"foreign";
  platform::CopyDataStruct data{snStatusText, static_cast<uint32_t>(text.size() * 2), text.data()};
  EXPECT_EQ(platform::SendMessage(s.Handle(), platform::WmCopyData, 0,
                                  reinterpret_cast<platform::LParam>(&data)),
            0);
  EXPECT_TRUE(listener->log.empty());
}

TEST_F(SetupTest, CreatedOffTheMainThreadFails) {
  std::u16string message;
  platform::Thread other([&] {
    try {
      Create(u"");
    } catch (const Exception& e) {
      message = e.Message();
    }
  });
  other.Join();
  EXPECT_EQ(message, u"Cannot create window in non-main thread");
  EXPECT_EQ(SetupInstance, nullptr);
}

class FakeWorker : public TSetupWorker {
public:
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
  void Resume() override { Log().push_back("resume"); }
  void WaitFor() override {
    Log().push_back("wait");
    SetupInstance->DispatchNotification(snFinished, 0);
  }
  ~FakeWorker() override { Log().push_back("free"); }
};

TEST_F(SetupTest, Start) {
  TSetup& uninstall = Create(u"", {}, {{u"Uninstall.ini", "[Uninstall]\r\nCount=0\r\n"}});
  try {
    uninstall.Start(true);
    ADD_FAILURE();
  } catch (const EInstallerInstallError& e) {
    EXPECT_EQ(e.Message(), u"DestPath is empty");
  }
  EXPECT_EQ(uninstall.State(), ssIdle);

  TSetup& s = Create(u"/AUTO /PORTABLE");
  const TSetupThreadClass registered = SetupThreadClass;
  SetupThreadClass = nullptr;
  EXPECT_THROW(s.Start(false), EInstallerGeneralError); // a build without a worker class
  EXPECT_EQ(s.State(), ssIdle);

  SetupThreadClass = [](TSetup&) { return std::unique_ptr<TSetupWorker>(new FakeWorker); };
  FakeWorker::Log().clear();
  s.Start(true);
  EXPECT_FALSE(s.HasFlag(sfPortable)); // checked again at the start
  EXPECT_EQ(s.State(), ssFinished);
  s.Start(true); // once only
  s.FreeThread();
  EXPECT_EQ(s.Thread(), nullptr);
  EXPECT_EQ(FakeWorker::Log(), (std::vector<std::string>{"resume", "wait", "free"}));
  SetupThreadClass = registered;
}

TEST_F(SetupTest, DestinationNamesLoseWhatWindowsDropsAndKeepWhatItForbids) {
  TSetup& s = Create(u"/AUTO=C:\\Dest");
  struct Case {
    std::u16string typed, stored;
  } cases[] = {
      // Windows creates these folders without the trailing dots and blanks; the installed
      // files' paths lose them (and leading blanks) too, so DestPath must as well.
      {u"C:\\KOVA...\\", u"C:\\KOVA\\"},
      {u"C:\\KOVA. \\", u"C:\\KOVA\\"},
      {u"C:\\ Apps \\KOVA.", u"C:\\Apps\\KOVA\\"},
      {u"C:/Apps/KOVA/", u"C:\\Apps\\KOVA\\"},
      {u"C:\\Apps\\\\KOVA", u"C:\\Apps\\KOVA\\"},
      {u"\\\\server\\share\\KOVA..", u"\\\\server\\share\\KOVA\\"},
      {u"C:\\Apps\\...\\KOVA", u"C:\\Apps\\KOVA\\"},
      // Cleaning these would name another folder: they stay as typed, for Start to refuse.
      {u"C:\\KO<VA> \\", u"C:\\KO<VA> \\"},
      {u"C:\\A;C:\\B", u"C:\\A;C:\\B\\"},
      {u"KOVA", u"KOVA\\"},
  };
  for (const Case& c : cases) {
    s.SetDestPath(c.typed);
    EXPECT_EQ(s.DestPath(), c.stored) << platform::Utf16ToUtf8(c.typed);
  }
  // The uninstaller's folder exists under the name it has: taken as it is.
  TSetup& uninstall = Create(u"", {}, {{u"Uninstall.ini", "[Uninstall]\r\nCount=0\r\n"}});
  uninstall.SetDestPath(u"C:\\ KOVA\\");
  EXPECT_EQ(uninstall.DestPath(), u"C:\\ KOVA\\");
}

TEST_F(SetupTest, StartRefusesAProtectedDestinationOrOneWindowsCannotHold) {
  const std::u16string protectedText = u". It is, or it holds, a folder of Windows";
  const std::u16string invalidText = u". It is not a full path";
  // The user's own folders, where the machine keeps them.
  const std::u16string profile = zut::GetSpecialFolder(platform::CsidlProfile);
  struct Case {
    std::u16string path;
    const std::u16string& reason;
  } cases[] = {
      {u"C:\\", protectedText},
      {u"D:\\", protectedText},
      {u"\\\\server\\share\\", protectedText},
      {u"C:\\Windows\\", protectedText},
      {u"C:\\Windows\\System32\\", protectedText},
      {u"C:\\Users\\", protectedText},
      {profile, protectedText},
      {zut::GetSpecialFolder(platform::CsidlPersonal), protectedText},
      {zut::GetSpecialFolder(platform::CsidlAppData), protectedText},
      {u"C:\\Program Files (x86)\\", protectedText},
      {u"C:\\Program Files\\", protectedText},
      {u"C:\\KOVA\\..\\", protectedText},
      {u"C:\\KO<VA>\\", invalidText},
      {u"C:\\KOVA:ads\\", invalidText},
      {u"C:\\A;C:\\B\\", invalidText},
      {u"C:\\KO\tVA\\", invalidText},
      {u"C:\\KOVA?\\", invalidText},
      {u"C:\\\"KOVA\"\\", invalidText},
      {u"C:\\" + std::u16string(256, u'k') + u"\\", invalidText},
      {u"KOVA\\", invalidText},
      {u"C:KOVA\\", invalidText},
      {u"\\KOVA\\", invalidText},
      {u"\\\\.\\pipe\\KOVA\\", invalidText},
  };
  const TSetupThreadClass registered = SetupThreadClass;
  SetupThreadClass = [](TSetup&) { return std::unique_ptr<TSetupWorker>(new FakeWorker); };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.path));
    TSetup& s = Create(u"/AUTO=C:\\Dest /SILENT");
    s.SetDestPath(c.path);
    FakeWorker::Log().clear();
    try {
      s.Start(true);
      ADD_FAILURE() << "started";
    } catch (const EInstallerInstallError& e) {
      EXPECT_EQ(
          e.Message().rfind(u"Setup cannot install into the folder " + s.DestPath() + c.reason, 0),
          0u)
          << platform::Utf16ToUtf8(e.Message());
    }
    EXPECT_EQ(s.State(), ssIdle);
    EXPECT_TRUE(FakeWorker::Log().empty()); // no worker, so no action ran
  }

  // The language's text comes first; folders of their own start.
  TSetup& s = Create(u"/AUTO=C:\\Dest", {{u"Install.xml", DefaultScript()},
                                         {u"English.lng", EnglishLng() + "ED1=No: %s\r\n"}});
  s.Resources().InitializeLanguages();
  s.SetDestPath(profile);
  EXPECT_EQ(s.DestPathError(), u"No: " + profile);
  for (const std::u16string& own :
       {std::u16string(u"C:\\KOVA\\"), profile + u"KOVA\\",
        std::u16string(u"C:\\Program Files (x86)\\KOVA\\"),
        std::u16string(u"\\\\server\\share\\KOVA\\"), std::u16string(u"C:\\A;B\\")}) {
    s.SetDestPath(own);
    EXPECT_EQ(s.DestPathError(), u"") << platform::Utf16ToUtf8(own);
  }
  s.SetDestPath(u"C:\\KOVA\\");
  FakeWorker::Log().clear();
  s.Start(true);
  EXPECT_EQ(s.State(), ssFinished);
  SetupThreadClass = registered;
}

TEST_F(SetupTest, FinalActions) {
  TestProductInfo::Copies()[u"C:\\UPD\\"] = {150, false};
  struct Case {
    std::u16string_view commandLine;
    std::u16string_view ticked; // "Actions" settings
    bool error;
    std::vector<std::u16string> commands;
  } cases[] = {
      // DestPath ends in "\", so "$DEST\" gives two, which Windows paths tolerate.
      {u"/AUTO=C:\\Upd /UPDATE /RUN",
       u"",
       false,
       {u"C:\\Upd\\\\Demo.exe", u"https://demo.example/"}},
      {u"/AUTO=C:\\Upd /UPDATE /RUN", u"$LINK=0", false, {u"C:\\Upd\\\\Demo.exe"}},
      {u"/AUTO=C:\\Upd /UPDATE", u"", false, {}},
      {u"/AUTO=C:\\Dest /RUN", u"$LINK=1", false, {u"https://demo.example/"}},
      {u"/AUTO=C:\\Upd /UPDATE /RUN", u"", true, {}},
  };
  for (const Case& c : cases) {
    TSetup& s = Create(c.commandLine);
    s.Settings().WriteSectionText(u"Actions", c.ticked);
    if (c.error)
      AddError(u"failed");
    EXPECT_EQ(s.FinalActionCommands(), c.commands) << platform::Utf16ToUtf8(c.commandLine);
  }
  EXPECT_TRUE(Create(u"", {}, {{u"Uninstall.ini", "[Uninstall]\r\nCount=0\r\n"}})
                  .FinalActionCommands()
                  .empty());
}

TEST_F(SetupTest, WithoutProductClassSetupIsMalformed) {
  ProductInfoClass = nullptr;
  try {
    Create(u"/AUTO");
    ADD_FAILURE();
  } catch (const EInstallerGeneralError& e) {
    EXPECT_EQ(e.Message(), u"Setup is malformed");
  }
}

TEST(VersionNumberTextTest, ThousandsPointTwoDigits) {
  struct Case {
    int32_t version;
    std::u16string_view text;
  } cases[] = {{5302, u"5.30"}, {4050, u"4.05"}, {0, u"0.00"}, {5399, u"5.39"}, {12345, u"12.34"}};
  for (const Case& c : cases)
    EXPECT_EQ(VersionNumberText(c.version), c.text) << c.version;
}

} // namespace
