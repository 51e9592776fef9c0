// The demo setup, built with setup-tool from the demo product, run as a process in a fresh
// emulated machine: silent installs into the folders the command line names, the uninstall
// record and registration they leave, and the runs that must stop (a locked target, a disk
// that fills up, a component missing from the packages).
#include "ZUT/Base/file_system.h"
#include "platform/file.h"
#include "platform/host/machine_log.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "support/elevator_calls.h"
#include "support/machine_logs.h"
#include "support/temp_machine.h"
#include "tools/run_tool.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every file below folder, as paths relative to it.
std::vector<std::string> Tree(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files.push_back(fs::relative(entry.path(), folder).string());
  std::sort(files.begin(), files.end());
  return files;
}

class InstallTest : public ::testing::Test {
protected:
  // The build writes the demo product (KOVA_DEMO_DIR) and KOVA-Setup.exe from it.
  static void SetUpTestSuite() {
    work_ = fs::temp_directory_path() / ("kova-e2e-" + std::to_string(::getpid()));
    fs::create_directories(work_);
    demo_ = KOVA_DEMO_DIR;
    setupExe_ = Env("KOVA_BIN_DIR") + "/KOVA-Setup.exe";
  }
  static void TearDownTestSuite() { fs::remove_all(work_); }

  static void BuildSetup(const fs::path& setupFolder, const fs::path& output,
                         const fs::path& product = demo_ / "product") {
    const std::string bin = Env("KOVA_BIN_DIR");
    ToolResult build =
        RunTool(bin + "/setup-tool",
                {"build", "--setup", setupFolder.string(), "--product", product.string(), "--stub",
                 bin + "/setup-stub", "--level", "0", "-o", output.string()});
    ASSERT_EQ(build.ExitCode, 0) << build.Out << build.Err;
  }

  // Runs the setup with the Windows command line (its program is the setup's Z: path).
  ToolResult Run(const std::string& arguments, const std::string& answers = "",
                 const fs::path& setup = setupExe_) {
    ToolOptions options;
    options.Env = {"SETUP_HOST_ROOT=" + machine->Root(),
                   "SETUP_HOST_CMDLINE=KOVA-Setup.exe " + arguments,
                   "SETUP_HOST_ANSWERS=" + answers};
    options.Timeout = std::chrono::seconds(120);
    return RunTool(setup.string(), {}, options);
  }

  fs::path DriveC() const { return machine->DriveC(); }

  static std::vector<platform::host::MachineLogRecord> Boxes() {
    return test_support::MachineLog(platform::host::MachineLogKind::MessageBox);
  }

  // The registration's value, read in the 32-bit view; empty when missing.
  static std::u16string Registered(std::u16string_view name) {
    platform::HKey key;
    if (platform::RegOpenKeyEx(platform::HKeyLocalMachine,
                               u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KOVA",
                               platform::KeyRead | platform::KeyWow64_32Key, key) != 0)
      return {};
    std::u16string value;
    platform::RegReadString(key, name, value);
    platform::RegCloseKey(key);
    return value;
  }

  // The installed files the uninstall record lists, as host paths relative to the folder.
  std::vector<std::string> RecordedFiles(const fs::path& installed) {
    const fs::path out = work_ / "record";
    fs::remove_all(out);
    ToolResult r = RunTool(Env("KOVA_BIN_DIR") + "/setup-tool",
                           {"extract", (installed / "Uninstall.dat").string(), "-C", out.string()});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::string bytes = Read(out / "Uninstall.ini");
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                    static_cast<uint8_t>(bytes[i + 1]) << 8);
    const std::string ini = platform::Utf16ToUtf8(text);
    std::vector<std::string> files;
    int count = -1;
    const size_t section = ini.find("[Uninstall]\r\n");
    EXPECT_NE(section, std::string::npos);
    for (size_t at = section + 13; at < ini.size();) {
      size_t eol = ini.find("\r\n", at);
      std::string line = ini.substr(at, eol - at);
      at = eol + 2;
      if (line.empty())
        break;
      std::string key = line.substr(0, line.find('=')), value = line.substr(key.size() + 1);
      if (key == "Count") {
        count = std::stoi(value);
        continue;
      }
      EXPECT_EQ(key, std::to_string(files.size()));
      std::replace(value.begin(), value.end(), '\\', '/');
      files.push_back(value);
    }
    EXPECT_EQ(count, static_cast<int>(files.size()));
    return files;
  }

  // Checks a complete install into folder (below C:).
  void ExpectInstalled(const std::string& folderBelowC, const std::u16string& windowsFolder) {
    const fs::path installed = DriveC() / folderBelowC;
    std::vector<std::string> recorded = RecordedFiles(installed);
    ASSERT_GE(recorded.size(), 3u);
    EXPECT_EQ(recorded[recorded.size() - 2], "Uninstall.dat");
    EXPECT_EQ(recorded.back(), "Uninstall.exe");
    // The configuration is written after the uninstall record and is not listed in it.
    recorded.push_back("KOVA.ini");
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(Tree(installed), recorded);
    EXPECT_EQ(Read(installed / "KOVA.exe"), Read(demo_ / "product" / "KOVA.exe"));
    EXPECT_EQ(Read(installed / "Uninstall.exe"), Read(setupExe_));
    EXPECT_EQ(Registered(u"UninstallString"), windowsFolder + u"Uninstall.exe");
    EXPECT_EQ(Registered(u"InstallPath"), windowsFolder);
    EXPECT_EQ(Registered(u"DisplayName"), u"KOVA");
    EXPECT_TRUE(Boxes().empty());
  }

  std::unique_ptr<TempMachine> machine = std::make_unique<TempMachine>();
  static inline fs::path work_, demo_, setupExe_;
};

} // namespace

TEST_F(InstallTest, SilentInstallsIntoTheFolderTheCommandLineNames) {
  struct Case {
    const char* arguments;
    const char* folderBelowC;
    std::u16string windowsFolder;
  } cases[] = {
      {R"(/AUTO="C:\KOVA Test\" /SILENT)", "KOVA Test", u"C:\\KOVA Test\\"},
      {R"(/AUTO C:\KOVA Test\ /SILENT)", "KOVA Test", u"C:\\KOVA Test\\"},
      {R"(/AUTO /SILENT)", "Program Files (x86)/KOVA", u"C:\\Program Files (x86)\\KOVA\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    machine.reset(); // before the next one, which remembers the variables it replaces
    machine = std::make_unique<TempMachine>();
    ToolResult r = Run(c.arguments);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    ExpectInstalled(c.folderBelowC, c.windowsFolder);
  }
}

TEST_F(InstallTest, ArgumentsTypedInALinuxShellReachTheSetupAsTyped) {
  // No $SETUP_HOST_CMDLINE: the setup rebuilds its command line from its arguments, and a
  // backslash before the closing quote must not become two.
  struct Case {
    std::vector<std::string> arguments;
    const char* folderBelowC;
    std::u16string windowsFolder;
  } cases[] = {
      {{"/AUTO", R"(C:\Sp Ace\)", "/SILENT"}, "Sp Ace", u"C:\\Sp Ace\\"},
      {{R"(/AUTO=C:\My Folder\)", "/SILENT"}, "My Folder", u"C:\\My Folder\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.at(0));
    machine.reset();
    machine = std::make_unique<TempMachine>();
    ToolOptions options;
    options.Env = {"SETUP_HOST_ROOT=" + machine->Root(),
                   "SETUP_HOST_CMDLINE=", "SETUP_HOST_ANSWERS="};
    options.Timeout = std::chrono::seconds(120);
    ToolResult r = RunTool(setupExe_.string(), c.arguments, options);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    ExpectInstalled(c.folderBelowC, c.windowsFolder);
  }
}

// The setup runs elevated, but what it starts for the user at the end must not: an
// administrator's start goes through the elevated copy, whose final programs the first,
// non-elevated process starts through the spawn service. The player here is the demo's
// integration program under the player's name, a program that records each start.
TEST_F(InstallTest, TheFinalProgramsOfARunStartNonElevatedThroughTheFirstProcess) {
  const fs::path product = work_ / "run-product";
  fs::remove_all(product);
  fs::copy(demo_ / "product", product, fs::copy_options::recursive);
  fs::copy_file(demo_ / "product" / "Elevator.exe", product / "KOVA.exe",
                fs::copy_options::overwrite_existing);
  const fs::path setup = work_ / "Run-Setup.exe";
  ASSERT_NO_FATAL_FAILURE(BuildSetup(demo_ / "setup", setup, product));

  // Each process record is written by the starting process, with its elevation; a process
  // started with "open" runs with its starter's.
  using Records = std::vector<platform::host::MachineLogRecord>;
  auto processesOfRun = [&](const std::string& arguments) {
    const size_t before = test_support::MachineLog(platform::host::MachineLogKind::Process).size();
    ToolResult r = Run(arguments, "", setup);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(Boxes().empty());
    Records records = test_support::MachineLog(platform::host::MachineLogKind::Process);
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(before));
    return records;
  };
  auto started = [](const Records& records, std::u16string_view program) {
    const auto found = std::find_if(records.begin(), records.end(), [&](const auto& record) {
      return record.fields.at(0).starts_with(u"C:\\KOVA\\") &&
             record.fields.at(0).ends_with(program);
    });
    return found == records.end() ? nullptr : &*found;
  };
  auto relaunch = [](const Records& records) {
    const auto found = std::find_if(records.begin(), records.end(), [](const auto& record) {
      return record.fields.at(2) == u"runas";
    });
    return found == records.end() ? nullptr : &*found;
  };

  const Records install = processesOfRun(R"(/AUTO=C:\KOVA\ /SILENT)");
  const auto* installCopy = relaunch(install);
  ASSERT_TRUE(installCopy) << "the first process relaunched itself elevated";
  EXPECT_FALSE(installCopy->elevated);
  const auto* integration = started(install, u"\\Elevator.exe");
  ASSERT_TRUE(integration);
  EXPECT_TRUE(integration->elevated) << "the elevated copy's own work runs elevated";
  EXPECT_NE(integration->pid, installCopy->pid);

  // Over the installed copy the run is an update, whose /RUN starts the finish page's programs.
  const Records update = processesOfRun(R"(/AUTO=C:\KOVA\ /SILENT /RUN)");
  const auto* updateCopy = relaunch(update);
  ASSERT_TRUE(updateCopy);
  const auto* player = started(update, u"\\KOVA.exe");
  ASSERT_TRUE(player);
  EXPECT_EQ(player->pid, updateCopy->pid) << "started by the first process";
  EXPECT_FALSE(player->elevated);
  EXPECT_EQ(player->fields.at(2), u"open");
  EXPECT_EQ(test_support::ElevatorCalls().back(), u"(none)") << "the player ran";
}

namespace {

// A process of setup-host that keeps a file open as another program would.
class HeldFile {
public:
  HeldFile(const std::string& path, const char* share) {
    const std::string tool = Env("KOVA_BIN_DIR") + "/setup-host";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl(tool.c_str(), tool.c_str(), "hold", path.c_str(), "--share", share, "--seconds", "60",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The hold is in place once the share table lists it; give it a moment to get there.
    for (int i = 0; i < 100 && !Held(path); ++i)
      ::usleep(20000);
  }
  ~HeldFile() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }

private:
  // Whether opening the file for writing meets a sharing violation now.
  static bool Held(const std::string& path) {
    platform::FileHandle h = platform::CreateFile(
        platform::Utf8ToUtf16(path), platform::GenericWrite,
        platform::FileShareRead | platform::FileShareWrite | platform::FileShareDelete,
        platform::CreationDisposition::OpenExisting);
    if (h == platform::InvalidFileHandle)
      return true;
    platform::CloseHandle(h);
    return false;
  }
  pid_t pid_;
};

} // namespace

// With no one to answer (a silent run with no scripted answers), the question repeats until
// the emulated machine gives up with Abort: the run ends with its error instead of spinning.
TEST_F(InstallTest, ALockedTargetWithOtherContentAsksAbortRetryIgnore) {
  std::vector<std::u16string> unanswered(19, u"Retry");
  unanswered.push_back(u"Abort");
  struct Case {
    const char* answers;
    bool completes;
    std::vector<std::u16string> questions;
  } cases[] = {{"Retry,Ignore", true, {u"Retry", u"Ignore"}},
               {"Abort", false, {u"Abort"}},
               {"", false, unanswered}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    machine.reset();
    machine = std::make_unique<TempMachine>();
    const fs::path folder = DriveC() / "KOVA Test";
    fs::create_directories(folder);
    std::ofstream(folder / "KOVA.exe") << "an older player";
    {
      HeldFile held((folder / "KOVA.exe").string(), "read");
      ToolResult r = Run(R"(/AUTO="C:\KOVA Test\" /SILENT)", c.answers);
      EXPECT_EQ(r.ExitCode, c.completes ? 0 : 1) << r.Err;
      EXPECT_FALSE(r.TimedOut);
    }
    EXPECT_EQ(Read(folder / "KOVA.exe"), "an older player");
    std::vector<platform::host::MachineLogRecord> boxes = Boxes();
    std::vector<std::u16string> answers;
    for (const auto& box : boxes)
      answers.push_back(box.fields.at(4));
    if (c.completes) {
      ASSERT_EQ(answers, c.questions);
      EXPECT_EQ(boxes[0].fields.at(2), u"Abort,Retry,Ignore");
      EXPECT_EQ(boxes[0].fields.at(3), u"Warning");
      EXPECT_NE(boxes[0].fields.at(1).find(u"C:\\KOVA Test\\KOVA.exe"), std::u16string::npos);
      EXPECT_TRUE(fs::exists(folder / "Uninstall.dat"));
      EXPECT_EQ(Registered(u"InstallPath"), u"C:\\KOVA Test\\");
    } else {
      // The questions, then the error box.
      ASSERT_EQ(boxes.size(), c.questions.size() + 1);
      answers.pop_back();
      EXPECT_EQ(answers, c.questions);
      const auto& error = boxes.back().fields;
      EXPECT_EQ(error.at(0), u"Setup");
      EXPECT_EQ(error.at(3), u"Error");
      EXPECT_EQ(error.at(1).rfind(u"C:\\KOVA Test\\KOVA.exe\r\n", 0), 0u)
          << platform::Utf16ToUtf8(error.at(1));
      EXPECT_FALSE(fs::exists(folder / "Uninstall.dat"));
      EXPECT_EQ(Registered(u"InstallPath"), u"");
    }
  }
}

TEST_F(InstallTest, FaultsStopTheRunWithTheirMessageAndLeaveNoRecord) {
  // A disk that fills up and a read-only disk: small file systems of their own.
  const fs::path full = work_ / "full", readOnly = work_ / "readonly";
  fs::create_directories(full);
  fs::create_directories(readOnly);
  if (::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=2m") != 0)
    GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  const int readOnlyMounted = ::mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=1m");

  // A setup whose script names a file that neither package holds.
  const fs::path broken = work_ / "broken";
  fs::remove_all(broken);
  fs::copy(demo_ / "setup", broken, fs::copy_options::recursive);
  std::string script = Read(broken / "Install.xml");
  const size_t end = script.find("</Components>");
  script.insert(end, R"(<File name="$DEST\Missing.dll"/>)");
  std::ofstream(broken / "Install.xml", std::ios::binary | std::ios::trunc) << script;
  BuildSetup(broken, work_ / "Broken-Setup.exe");

  auto windows = [](const fs::path& p) {
    std::string text = "Z:" + p.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
  };
  struct Case {
    const char* name;
    std::string arguments;
    fs::path setup;
    fs::path folder;
    std::u16string messageStart;
    std::u16string messagePart;
  } cases[] = {
      {"disk full", "/AUTO=" + windows(full / "KOVA") + " /SILENT", setupExe_, full / "KOVA",
       platform::Utf8ToUtf16(windows(full / "KOVA")) + u"\\", u"\r\n"},
      {"missing component", R"(/AUTO=C:\Broken /SILENT)", work_ / "Broken-Setup.exe",
       DriveC() / "Broken", u"C:\\Broken\\Missing.dll\r\n",
       u"Cannot locate \"Missing.dll\" file in setup archive"},
      {"read-only disk", "/AUTO=" + windows(readOnly / "KOVA") + " /SILENT", setupExe_,
       readOnly / "KOVA", platform::Utf8ToUtf16(windows(readOnly / "KOVA")) + u"\\", u"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.folder.string().rfind(readOnly.string(), 0) == 0 && readOnlyMounted != 0)
      continue;
    machine.reset();
    machine = std::make_unique<TempMachine>();
    ToolResult r = Run(c.arguments, "", c.setup);
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    std::vector<platform::host::MachineLogRecord> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].fields.at(0), u"Setup");
    EXPECT_EQ(boxes[0].fields.at(3), u"Error");
    const std::u16string& message = boxes[0].fields.at(1);
    EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << platform::Utf16ToUtf8(message);
    EXPECT_NE(message.find(c.messagePart), std::u16string::npos) << platform::Utf16ToUtf8(message);
    EXPECT_FALSE(fs::exists(c.folder / "Uninstall.dat"));
    EXPECT_EQ(Registered(u"InstallPath"), u"");
  }
  // What was extracted before the disk filled up stays.
  EXPECT_TRUE(fs::exists(full / "KOVA" / "KOVA.exe"));
  ::umount(full.c_str());
  if (readOnlyMounted == 0)
    ::umount(readOnly.c_str());
}

TEST_F(InstallTest, FoldersThatAreNotTheProductsOwnAreRefusedOrLeftAsTheyWere) {
  const std::u16string protectedText = u". It is, or it holds, a folder of Windows";
  const std::u16string invalidText = u". It is not a full path";
  struct Case {
    const char* name;
    std::string arguments;
    std::u16string refusedFolder; // empty when the install goes ahead
    const std::u16string* reason;
  } cases[] = {
      {"profile root", R"(/AUTO="C:\Users\user\" /SILENT)", u"C:\\Users\\user\\", &protectedText},
      {"drive root", R"(/AUTO="C:\" /SILENT)", u"C:\\", &protectedText},
      {"Windows folder", R"(/AUTO="C:\Windows\" /SILENT)", u"C:\\Windows\\", &protectedText},
      {"alternate stream", R"(/AUTO="C:\KOVA:ads\" /SILENT)", u"C:\\KOVA:ads\\", &invalidText},
      {"forbidden characters", R"(/AUTO="C:\KO<VA>\" /SILENT)", u"C:\\KO<VA>\\", &invalidText},
      {"two folders", R"(/AUTO="C:\A;C:\B" /SILENT)", u"C:\\A;C:\\B\\", &invalidText},
      {"control character", "/AUTO=\"C:\\KO\x01VA\\\" /SILENT", u"C:\\KO\x01VA\\", &invalidText},
      {"relative", R"(/AUTO="KOVA\" /SILENT)", u"KOVA\\", &invalidText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine.reset();
    machine = std::make_unique<TempMachine>();
    // What the user has there, which a run must not move, archive or delete.
    for (const char* file : {"Users/user/Documents/Letter.doc", "Users/user/Desktop/Notes.txt",
                             "Windows/win.ini", "Other Program/Other.exe"}) {
      fs::create_directories((DriveC() / file).parent_path());
      std::ofstream(DriveC() / file) << "theirs";
    }
    const std::vector<std::string> before = Tree(DriveC());
    Run(c.arguments);
    std::vector<platform::host::MachineLogRecord> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].fields.at(0), u"Setup");
    EXPECT_EQ(boxes[0].fields.at(3), u"Error");
    const std::u16string& message = boxes[0].fields.at(1);
    EXPECT_EQ(
        message.rfind(u"Setup cannot install into the folder " + c.refusedFolder + *c.reason, 0),
        0u)
        << platform::Utf16ToUtf8(message);
    // Refused before anything was written.
    EXPECT_EQ(Tree(DriveC()), before);
    EXPECT_EQ(Registered(u"InstallPath"), u"");
  }
}

TEST_F(InstallTest, AForeignFolderKeepsItsFilesAndNamesEndLikeWindowsEndsThem) {
  // A folder that holds no installed copy: nothing there is archived or deleted, the new
  // files go beside what is there.
  const fs::path foreign = DriveC() / "Tools";
  for (const char* file : {"Mine.txt", "Sub/Data.bin", "Uninstall.ini"}) {
    fs::create_directories((foreign / file).parent_path());
    std::ofstream(foreign / file) << "theirs";
  }
  ASSERT_EQ(Run(R"(/AUTO="C:\Tools\" /SILENT)").ExitCode, 0);
  EXPECT_TRUE(Boxes().empty());
  for (const char* file : {"Mine.txt", "Sub/Data.bin", "Uninstall.ini"})
    EXPECT_EQ(Read(foreign / file), "theirs") << file;
  EXPECT_FALSE(fs::exists(foreign / "!Backup"));
  EXPECT_EQ(Read(foreign / "KOVA.exe"), Read(demo_ / "product" / "KOVA.exe"));
  EXPECT_TRUE(fs::exists(foreign / "Uninstall.dat"));
  EXPECT_EQ(Registered(u"InstallPath"), u"C:\\Tools\\");

  // Windows drops the trailing dots and blanks of a folder name: the install goes, whole and
  // recorded, into the folder that Windows makes of it.
  for (const char* arguments :
       {R"(/AUTO="C:\KOVA...\" /SILENT)", R"(/AUTO="C:\KOVA. \" /SILENT)"}) {
    SCOPED_TRACE(arguments);
    machine.reset();
    machine = std::make_unique<TempMachine>();
    ToolResult r = Run(arguments);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    ExpectInstalled("KOVA", u"C:\\KOVA\\");
  }
}
