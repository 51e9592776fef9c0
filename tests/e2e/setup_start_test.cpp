// The start of the setup program on inputs it must refuse: each ends in one "Setup" error
// box, exit code 1, and nothing written to the machine. And the exit codes that tell a
// deployment script how a run ended.
#include "platform/host/host_config.h"
#include "platform/host/machine_log.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "support/demo_product.h"
#include "support/temp_machine.h"
#include "tools/run_tool.h"

#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace platform;

using test_support::Bin;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SanitizerBuild = true;
#else
constexpr bool SanitizerBuild = false;
#endif
#else
constexpr bool SanitizerBuild = false;
#endif

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class SetupStart : public ::testing::Test {
protected:
  TempMachine machine;

  // Runs the setup executable silently in the machine; returns the message boxes it showed.
  std::vector<host::MachineLogRecord> Run(const std::string& exe,
                                          std::vector<std::string> args = {"/AUTO", "/SILENT"},
                                          int exitCode = 1) {
    ToolOptions options;
    options.Env = {"SETUP_HOST_ROOT=" + machine.Root()};
    ToolResult r = RunTool(exe, args, options);
    EXPECT_EQ(r.ExitCode, exitCode) << r.Err;
    std::vector<host::MachineLogRecord> boxes;
    std::string error;
    EXPECT_TRUE(host::ReadMachineLog(host::MachineLogKind::MessageBox, boxes, error)) << error;
    return boxes;
  }

  // A setup executable built from a copy of the demo's setup folder after edit has run on it.
  std::string BuildVariant(const std::function<void(const fs::path&)>& edit) {
    fs::path setup = fs::path(machine.Outside()) / "setup";
    fs::copy(fs::path(KOVA_DEMO_DIR) / "setup", setup, fs::copy_options::recursive);
    edit(setup);
    std::string exe = machine.Outside() + "/Variant.exe";
    ToolResult r =
        RunTool("setup-tool", {"build", "--setup", setup.string(), "--product",
                               std::string(KOVA_DEMO_DIR) + "/product", "--level", "0", "-o", exe});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return exe;
  }

  // Every interactive run first asks for its language: the preselected one is taken.
  void ConfirmLanguage() {
    ToolOptions options;
    options.Env = {"SETUP_HOST_ROOT=" + machine.Root()};
    options.Timeout = std::chrono::seconds(40);
    ToolResult ask =
        RunTool("setup-host",
                {"ui", "wait", "--window", "TZUTCustomLanguageDialog", "--timeout", "30"}, options);
    EXPECT_EQ(ask.ExitCode, 0) << ask.Err;
    ToolResult ok = RunTool(
        "setup-host", {"ui", "click", "bOk", "--window", "TZUTCustomLanguageDialog"}, options);
    EXPECT_EQ(ok.ExitCode, 0) << ok.Err;
  }

  // Starts the demo setup in the background, takes the language dialog's choice, waits for its
  // wizard and closes it with the close box, answering the question with answer; returns the exit
  // code and the boxes.
  int CloseWizard(std::vector<std::string> args, const char* answer,
                  std::vector<host::MachineLogRecord>& boxes) {
    ::setenv("SETUP_HOST_ROOT", machine.Root().c_str(), 1);
    ::setenv("SETUP_HOST_ANSWERS", answer, 1);
    // The same list again starts from its beginning only without the machine's position.
    fs::remove(fs::path(machine.Root()) / "run" / "answers");
    ChildProcess setup("KOVA-Setup.exe", args);
    ConfirmLanguage();
    ToolOptions options;
    options.Env = {"SETUP_HOST_ROOT=" + machine.Root()};
    options.Timeout = std::chrono::seconds(40);
    ToolResult wait = RunTool(
        "setup-host", {"ui", "wait", "--window", "TWizardForm", "--timeout", "30"}, options);
    EXPECT_EQ(wait.ExitCode, 0) << wait.Err;
    ToolResult close = RunTool("setup-host", {"ui", "close", "--window", "TWizardForm"}, options);
    EXPECT_EQ(close.ExitCode, 0) << close.Err;
    const int exitCode = setup.Wait();
    ::unsetenv("SETUP_HOST_ANSWERS");
    std::string error;
    EXPECT_TRUE(host::ReadMachineLog(host::MachineLogKind::MessageBox, boxes, error)) << error;
    return exitCode;
  }

  // Starts exe (no switches: an interactive run) in the background; answers gives the boxes'
  // answers in turn.
  std::future<ToolResult> StartInteractive(const std::string& exe, const std::string& answers) {
    ToolOptions options;
    options.Env = {"SETUP_HOST_ROOT=" + machine.Root(), "SETUP_HOST_ANSWERS=" + answers};
    return std::async(std::launch::async, [exe, options] { return RunTool(exe, {}, options); });
  }

  // setup-host ui with the words, on the wizard's window.
  ToolResult Ui(std::vector<std::string> words) {
    ToolOptions options;
    options.Env = {"SETUP_HOST_ROOT=" + machine.Root()};
    words.insert(words.begin(), "ui");
    words.insert(words.end(), {"--window", "TWizardForm"});
    return RunTool("setup-host", words, options);
  }

  // The wizard's question before the user aborts, answered OK.
  static void ExpectCloseQuestion(const std::vector<host::MachineLogRecord>& boxes) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].fields[0], u"KOVA Setup");
    EXPECT_TRUE(boxes[0].fields[1].starts_with(u"Setup is not complete."))
        << Utf16ToUtf8(boxes[0].fields[1]);
    EXPECT_EQ(boxes[0].fields[2], u"OK,Cancel");
    EXPECT_EQ(boxes[0].fields[4], u"OK");
  }

  void ExpectOneErrorBox(const std::vector<host::MachineLogRecord>& boxes,
                         const std::u16string& text) {
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_GE(boxes[0].fields.size(), 4u);
    EXPECT_EQ(boxes[0].fields[0], u"Setup");
    EXPECT_EQ(boxes[0].fields[1], text);
    EXPECT_EQ(boxes[0].fields[2], u"OK");
    EXPECT_EQ(boxes[0].fields[3], u"Error");
    EXPECT_FALSE(fs::exists(machine.DriveC() + "/Program Files (x86)/KOVA"));
    EXPECT_FALSE(fs::exists(machine.DriveC() + "/Program Files/KOVA"));
  }
};

TEST_F(SetupStart, AStubWithoutPackagesShowsTheResourceError) {
  // Under the name a Windows program has, which the shell's "runas" needs to start it.
  const std::string stub = machine.Outside() + "/Stub.exe";
  fs::copy_file(Bin("setup-stub"), stub);
  auto boxes = Run(stub);
  ASSERT_EQ(boxes.size(), 1u);
  // The stub carries its skins, so it has resources, only not the packages (as a Windows stub
  // has its manifest): the name is not found.
  EXPECT_EQ(boxes[0].fields[1].substr(0, 26), u"System Error.  Code: 1814.");
  ExpectOneErrorBox(boxes, boxes[0].fields[1]);
}

TEST_F(SetupStart, ADamagedPackageShowsPackageWasCorrupted) {
  std::string exe = machine.Outside() + "/Damaged.exe";
  std::string bytes = ReadAll(Bin("KOVA-Setup.exe"));
  // The first package's header, after the program's own bytes: "IPK5", its CRC, its length;
  // damage its compressed data.
  size_t header = bytes.find("IPK5", fs::file_size(Bin("setup-stub")));
  ASSERT_NE(header, std::string::npos);
  bytes[header + 40] = static_cast<char>(bytes[header + 40] ^ 0x55);
  WriteAll(exe, bytes);
  fs::permissions(exe, fs::perms::owner_all);
  ExpectOneErrorBox(Run(exe), u"Package was corrupted");
}

// Not the setup's own kind of failure: memory runs out while the product package is read (a
// payload of 200 MiB under a limit of 150 MB). The box still tells, and nothing is installed.
TEST_F(SetupStart, RunningOutOfMemoryEndsInTheErrorBox) {
  if (SanitizerBuild)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit a limit on the address space";
  fs::path product = fs::path(machine.Outside()) / "product";
  fs::copy(fs::path(KOVA_DEMO_DIR) / "product", product, fs::copy_options::recursive);
  {
    std::ofstream big(product / "Big.bin", std::ios::binary);
    const std::string mebibyte(1 << 20, '\0');
    for (int i = 0; i < 200; ++i)
      big << mebibyte;
  }
  const std::string exe = machine.Outside() + "/Big.exe";
  ToolResult built =
      RunTool("setup-tool", {"build", "--setup", std::string(KOVA_DEMO_DIR) + "/setup", "--product",
                             product.string(), "--level", "0", "-o", exe});
  ASSERT_EQ(built.ExitCode, 0) << built.Err;
  fs::remove_all(product);
  ToolOptions options;
  options.Env = {"SETUP_HOST_ROOT=" + machine.Root()};
  ToolResult r =
      RunTool("/bin/sh", {"-c", "ulimit -v 150000 && exec \"$0\" /AUTO /SILENT", exe}, options);
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  std::vector<host::MachineLogRecord> boxes;
  std::string error;
  ASSERT_TRUE(host::ReadMachineLog(host::MachineLogKind::MessageBox, boxes, error)) << error;
  ExpectOneErrorBox(boxes, u"Out of memory.");
}

TEST_F(SetupStart, AScriptWithoutProductNameIsRefused) {
  std::string exe = BuildVariant([](const fs::path& setup) {
    std::string xml = ReadAll(setup / "Install.xml");
    xml = std::regex_replace(xml, std::regex("ProductName"), "ProductNameGone");
    WriteAll(setup / "Install.xml", xml);
  });
  ExpectOneErrorBox(Run(exe), u"TSetupProductInfo.GetName");
}

TEST_F(SetupStart, AMissingEnglishLanguageFileIsNamed) {
  std::string exe = BuildVariant([](const fs::path& setup) { fs::remove(setup / "English.lng"); });
  ExpectOneErrorBox(Run(exe), u"Cannot locate \"English.lng\" file in setup archive");
}

TEST_F(SetupStart, AnInteractiveRunShowsTheWizardWhichAsksBeforeItCloses) {
  std::vector<host::MachineLogRecord> boxes;
  EXPECT_EQ(CloseWizard({}, "OK", boxes), 2) << "an abort is a cancelled run";
  ExpectCloseQuestion(boxes);
  EXPECT_FALSE(fs::exists(machine.DriveC() + "/Program Files (x86)/KOVA"));
  EXPECT_FALSE(fs::exists(machine.DriveC() + "/Program Files/KOVA"));
}

// A picture the wizard is built with, missing: the wizard cannot be made, and the entry's box
// names the file (the product being decoded meanwhile is let go).
TEST_F(SetupStart, AMissingWizardPictureIsNamedInTheErrorBox) {
  for (const char* picture : {"header.png", "wizard_light.png"}) {
    SCOPED_TRACE(picture);
    fs::remove_all(fs::path(machine.Outside()) / "setup");
    std::string exe = BuildVariant([&](const fs::path& setup) { fs::remove(setup / picture); });
    fs::remove(fs::path(machine.Root()) / "messagebox.log");
    auto run = StartInteractive(exe, "");
    ConfirmLanguage();
    ToolResult r = run.get();
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    std::vector<host::MachineLogRecord> boxes;
    std::string error;
    EXPECT_TRUE(host::ReadMachineLog(host::MachineLogKind::MessageBox, boxes, error)) << error;
    ExpectOneErrorBox(boxes,
                      u"Cannot locate \"" + Utf8ToUtf16(picture) + u"\" file in setup archive");
  }
}

// In an interactive run the product package is read while the wizard is up: damaged, it ends
// the run on the failed finish page, with nothing written and no box.
TEST_F(SetupStart, ADamagedProductEndsAnInteractiveRunOnTheFailedFinishPage) {
  const std::string product = machine.Outside() + "/Product.pkg";
  const std::string exe = machine.Outside() + "/DamagedProduct.exe";
  ToolResult extracted = RunTool(
      "setup-tool", {"resources", Bin("KOVA-Setup.exe"), "--extract", "PRODUCT", "-o", product});
  ASSERT_EQ(extracted.ExitCode, 0) << extracted.Err;
  std::string bytes = ReadAll(product);
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
  WriteAll(product, bytes);
  ToolResult attached = RunTool(
      "setup-tool", {"resources", Bin("KOVA-Setup.exe"), "--add", "PRODUCT=" + product, "-o", exe});
  ASSERT_EQ(attached.ExitCode, 0) << attached.Err;
  fs::permissions(exe, fs::perms::owner_all);

  auto run = StartInteractive(exe, "");
  ConfirmLanguage();
  ToolResult wait = Ui({"wait", "--control", "bNext", "--timeout", "30"});
  EXPECT_EQ(wait.ExitCode, 0) << wait.Err;
  std::string dump;
  for (int i = 0; i < 300 && dump.find("Package was corrupted") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    dump = Ui({"dump"}).Out;
  }
  EXPECT_NE(dump.find("Package was corrupted"), std::string::npos) << dump;
  EXPECT_NE(dump.find("PageFinish\tTSetupPageFinish\tvisible"), std::string::npos) << dump;
  // The run is over: Finish closes the wizard without a question.
  EXPECT_EQ(Ui({"click", "bNext"}).ExitCode, 0);
  ToolResult r = run.get();
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  std::vector<host::MachineLogRecord> boxes;
  std::string error;
  EXPECT_TRUE(host::ReadMachineLog(host::MachineLogKind::MessageBox, boxes, error)) << error;
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(fs::exists(machine.DriveC() + "/Program Files (x86)/KOVA"));
}

// A licence file missing from the packages: the box over the wizard names it when the licence
// page is asked for, and the wizard goes on from the page the user was on.
TEST_F(SetupStart, AMissingLicenceFileIsShownOverTheWizardWhichGoesOn) {
  std::string exe = BuildVariant([](const fs::path& setup) {
    for (const char* name : {"License_EN.rtf", "License_DE.rtf", "License_RU.rtf"})
      fs::remove(setup / name);
  });
  auto run = StartInteractive(exe, "OK,OK");
  ConfirmLanguage();
  ToolResult wait = Ui({"wait", "--control", "bNext", "--timeout", "30"});
  EXPECT_EQ(wait.ExitCode, 0) << wait.Err;
  EXPECT_EQ(Ui({"click", "bNext"}).ExitCode, 0);
  const std::string dump = Ui({"dump"}).Out;
  EXPECT_NE(dump.find("PageWelcome\tTSetupPageWelcome\tvisible"), std::string::npos) << dump;
  EXPECT_NE(dump.find("PageLicense\tTSetupPageLicense\thidden"), std::string::npos) << dump;
  EXPECT_EQ(Ui({"close"}).ExitCode, 0);
  ToolResult r = run.get();
  EXPECT_EQ(r.ExitCode, 2) << r.Err;
  std::vector<host::MachineLogRecord> boxes;
  std::string error;
  ASSERT_TRUE(host::ReadMachineLog(host::MachineLogKind::MessageBox, boxes, error)) << error;
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].fields[0], u"Setup");
  EXPECT_EQ(boxes[0].fields[1], u"Cannot locate \"License_EN.rtf\" file in setup archive");
  EXPECT_EQ(boxes[0].fields[3], u"Error");
  ExpectCloseQuestion({boxes[1]});
}

// Under UAC an administrator's start is no more elevated than a standard user's: both go
// through the prompt, and the elevated copy does the work.
TEST_F(SetupStart, ANonElevatedStartRelaunchesElevatedOrEndsQuietlyWhenRefused) {
  for (bool admin : {true, false})
    for (bool accepted : {true, false}) {
      SCOPED_TRACE(std::string(admin ? "administrator" : "standard user") +
                   (accepted ? ", accepted" : ", refused"));
      fs::remove(host::MachineLogPath(host::MachineLogKind::MessageBox));
      fs::remove(host::MachineLogPath(host::MachineLogKind::Shell));
      host::HostConfig config;
      config.admin = admin;
      config.elevationAccepted = accepted;
      ASSERT_TRUE(host::SaveHostConfig(machine.Root(), config));
      // The first process ends as the elevated copy did (its wizard closed by the user), or
      // as cancelled.
      std::vector<host::MachineLogRecord> boxes;
      if (accepted)
        EXPECT_EQ(CloseWizard({"/NOBACKUP"}, "OK", boxes), 2);
      else
        boxes = Run(Bin("KOVA-Setup.exe"), {"/NOBACKUP"}, 2);
      std::vector<host::MachineLogRecord> shell;
      std::string error;
      ASSERT_TRUE(host::ReadMachineLog(host::MachineLogKind::Shell, shell, error)) << error;
      ASSERT_EQ(shell.size(), 1u);
      EXPECT_EQ(shell[0].fields[0], u"runas");
      if (!accepted) {
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(shell[0].fields[4], u"cancelled");
        continue;
      }
      // The elevated copy got the switches after its own and reached the wizard.
      EXPECT_TRUE(shell[0].fields[2].starts_with(u"/SKIPUAC=")) << Utf16ToUtf8(shell[0].fields[2]);
      EXPECT_TRUE(shell[0].fields[2].ends_with(u" /NOBACKUP"));
      ExpectCloseQuestion(boxes);
      EXPECT_TRUE(boxes[0].elevated);
    }
}

// The installed uninstaller hands over to a copy in the temporary folder, which keeps the
// installation folder as PATH; that copy started by hand without PATH refuses to run.
TEST_F(SetupStart, TheUninstallerRunsOnlyFromItsTemporaryCopy) {
  fs::path installed = fs::path(machine.DriveC()) / "KOVA";
  fs::create_directories(installed / "data");
  WriteAll(installed / "data" / "Uninstall.ini", "[Uninstall]\r\nCount=0\r\n");
  ASSERT_EQ(RunTool("setup-tool",
                    {"pack", (installed / "Uninstall.dat").string(), (installed / "data").string()})
                .ExitCode,
            0);
  fs::copy_file(Bin("KOVA-Setup.exe"), installed / "Uninstall.exe");

  ToolOptions options;
  options.Env = {"SETUP_HOST_ROOT=" + machine.Root()};
  ASSERT_EQ(RunTool((installed / "Uninstall.exe").string(), {"/AUTO"}, options).ExitCode, 0);
  // The copy is not waited for: it shows the wizard's run pages (/AUTO without /SILENT),
  // which close by themselves after a successful run.
  options.Timeout = std::chrono::seconds(40);
  RunTool("setup-host", {"ui", "wait", "--window", "TWizardForm", "--timeout", "10"}, options);
  bool open = true;
  for (int i = 0; i < 300 && open; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    open =
        RunTool("setup-host", {"ui", "list"}, options).Out.find("TWizardForm") != std::string::npos;
  }
  EXPECT_FALSE(open) << "the automatic uninstall did not close its wizard";
  std::vector<host::MachineLogRecord> processes;
  std::string error;
  ASSERT_TRUE(host::ReadMachineLog(host::MachineLogKind::Process, processes, error)) << error;
  ASSERT_FALSE(processes.empty());
  const std::string started = Utf16ToUtf8(processes.back().fields[1]);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(
      started, match,
      std::regex(
          R"re("C:\\Users\\user\\AppData\\Local\\Temp\\(Uninstall-[0-9A-F]{8})\\Uninstall\.exe" )re"
          R"re(/PATH="C:\\KOVA\\" /SKIPUAC=[0-9]+ /AUTO)re")))
      << started;

  fs::remove(host::MachineLogPath(host::MachineLogKind::MessageBox));
  fs::path copies = fs::path(machine.DriveC()) / "Users/user/AppData/Local/Temp" / match[1].str();
  EXPECT_TRUE(fs::exists(copies / "Uninstall.dat"));
  ExpectOneErrorBox(Run((copies / "Uninstall.exe").string(), {"/AUTO"}),
                    u"Cannot start the Uninstaller");
}

// What a deployment script sees: each outcome in a machine of its own, started as the case
// needs (a start that is not elevated goes through the elevation prompt).
TEST(SetupExitCode, TellsSuccessFailureAndCancelApart) {
  struct Case {
    const char* name;
    std::vector<std::string> init; // setup-host init's options
    std::vector<std::string> args;
    bool programThatDoesNotClose;
    int exitCode;
  } cases[] = {
      {"success of the elevated copy", {}, {"/AUTO=C:\\KOVA\\", "/SILENT"}, false, 0},
      {"success without UAC", {"--elevated"}, {"/AUTO=C:\\KOVA\\", "/SILENT"}, false, 0},
      {"success of a standard user's elevated copy",
       {"--no-admin"},
       {"/AUTO=C:\\KOVA\\", "/SILENT"},
       false,
       0},
      // A protected destination fails the run before anything is written.
      {"failure of the elevated copy", {}, {"/AUTO=C:\\Windows\\", "/SILENT"}, false, 1},
      {"failure without UAC", {"--elevated"}, {"/AUTO=C:\\Windows\\", "/SILENT"}, false, 1},
      {"elevation refused", {"--refuse-elevation"}, {"/AUTO", "/SILENT"}, false, 2},
      {"cancelled: a program does not close", {}, {"/AUTO=C:\\KOVA\\", "/SILENT"}, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempMachine machine(false);
    std::vector<std::string> init = {"init"};
    init.insert(init.end(), c.init.begin(), c.init.end());
    ToolOptions options;
    options.Env = {"SETUP_HOST_ROOT=" + machine.Root()};
    ASSERT_EQ(RunTool(Bin("setup-host"), init, options).ExitCode, 0);
    std::unique_ptr<ChildProcess> player;
    if (c.programThatDoesNotClose) {
      player = std::make_unique<ChildProcess>(
          "setup-host",
          std::vector<std::string>{"window", "--class", "TKOVA2MainW", "--ignore-close", "1000"});
      ASSERT_EQ(player->ReadLine().rfind("window TKOVA2MainW ", 0), 0u);
      // Asked whether to keep waiting for it, the user stops the setup.
      options.Env.push_back("SETUP_HOST_ANSWERS=Cancel");
    }
    options.Timeout = std::chrono::seconds(120);
    ToolResult r = RunTool(Bin("KOVA-Setup.exe"), c.args, options);
    EXPECT_EQ(r.ExitCode, c.exitCode) << r.Err;
    EXPECT_EQ(fs::exists(machine.DriveC() + "/KOVA/Uninstall.exe"), c.exitCode == 0);
  }
}

} // namespace
