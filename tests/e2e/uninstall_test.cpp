// The installed uninstaller of the demo product, run as the user runs it from the installation
// folder: it hands over to a copy in the temporary folder, which removes the integration, the
// registration, the shortcuts and every recorded file; the copies and files in use go at the
// next restart. A damaged or missing record stops it before anything is deleted.
#include "host_files.h"
#include "platform/errors.h"
#include "platform/host/machine_log.h"
#include "platform/host/reboot.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "support/demo_product.h"
#include "support/elevator_calls.h"
#include "support/machine_logs.h"
#include "support/temp_machine.h"
#include "tools/run_tool.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using test_support::MachineLog;
using test_support::ReadHostFile;

using test_support::ElevatorCalls;

namespace fs = std::filesystem;
using namespace platform;

using test_support::Bin;
using test_support::ProductRegistered;
using test_support::Touch;

namespace {

std::vector<std::u16string> PendingDeletions() {
  std::vector<host::PendingOperation> operations;
  EXPECT_TRUE(host::ReadPendingOperations(operations));
  std::vector<std::u16string> files;
  for (const auto& operation : operations)
    if (operation.to.empty())
      files.push_back(operation.from);
  return files;
}

class UninstallRun : public ::testing::Test {
protected:
  TempMachine machine;
  const fs::path folder = fs::path(machine.DriveC()) / "KOVA Test";
  const fs::path temp = fs::path(machine.DriveC()) / "Users/user/AppData/Local/Temp";
  const fs::path desktopLink = fs::path(machine.DriveC()) / "Users/Public/Desktop/KOVA.lnk";
  const fs::path startMenu =
      fs::path(machine.DriveC()) / "ProgramData/Microsoft/Windows/Start Menu/Programs/KOVA";

  ToolResult Run(const std::string& program, const std::string& windowsCommandLine,
                 int exitCode = 0) {
    ToolOptions options;
    options.Env = {"SETUP_HOST_ROOT=" + machine.Root(), "SETUP_HOST_CMDLINE=" + windowsCommandLine};
    options.Timeout = std::chrono::seconds(120);
    ToolResult r = RunTool(program, {}, options);
    EXPECT_EQ(r.ExitCode, exitCode) << r.Err;
    return r;
  }

  // The folders the uninstaller's copies ran from, below the temporary folder.
  std::vector<fs::path> CopyFolders() {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(temp))
      if (entry.path().filename().string().rfind("Uninstall-", 0) == 0)
        folders.push_back(entry.path());
    return folders;
  }

  // What the uninstall left in the folder, relative to it.
  static std::vector<std::string> Left(const fs::path& installed) {
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(installed))
      left.push_back(fs::relative(entry.path(), installed).string());
    return left;
  }

  // The demo installed silently into C:\KOVA Test\, with a backup as an earlier run would
  // have left it.
  void Install() {
    Run(Bin("KOVA-Setup.exe"), R"(KOVA-Setup.exe /AUTO="C:\KOVA Test\" /SILENT)");
    ASSERT_TRUE(fs::exists(folder / "Uninstall.exe"));
    ASSERT_TRUE(ProductRegistered());
    ASSERT_TRUE(fs::exists(desktopLink));
    ASSERT_TRUE(fs::exists(startMenu));
    Touch(folder / "!Backup/KOVA 2026-12-01.zip");
  }

  // Runs the installed uninstaller and waits for the copy it starts to end.
  void Uninstall(const std::string& switches = "/AUTO /SILENT", int exitCode = 0) {
    UninstallFrom(folder, R"(C:\KOVA Test\)", switches, exitCode);
  }

  // The same for an installation in another folder (given as host and as Windows path).
  void UninstallFrom(const fs::path& installed, const std::string& windowsFolder,
                     const std::string& switches = "/AUTO /SILENT", int exitCode = 0) {
    Run((installed / "Uninstall.exe").string(),
        "\"" + windowsFolder + "Uninstall.exe\" " + switches, exitCode);
    std::vector<host::MachineLogRecord> shell = MachineLog(host::MachineLogKind::Shell);
    if (shell.empty())
      return;
    // The shell log's last field: "started PID".
    const std::string started = Utf16ToUtf8(shell.back().fields.back());
    ASSERT_EQ(started.rfind("started ", 0), 0u) << started;
    const pid_t copy = std::stoi(started.substr(8));
    for (int i = 0; i < 1200 && ::kill(copy, 0) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(::kill(copy, 0), 0) << "the uninstaller's copy did not end";
  }

  void Reboot() {
    std::vector<host::PendingOutcome> outcomes;
    ASSERT_TRUE(host::PerformPendingOperations(outcomes));
    for (const auto& outcome : outcomes)
      EXPECT_EQ(outcome.error, 0u) << Utf16ToUtf8(outcome.operation.from);
  }
};

TEST_F(UninstallRun, RemovesTheProductFromATemporaryCopy) {
  Install();
  Uninstall();

  EXPECT_TRUE(MachineLog(host::MachineLogKind::MessageBox).empty());
  // The copy ran from a new folder of its own in the temporary folder.
  std::vector<fs::path> copies = CopyFolders();
  ASSERT_EQ(copies.size(), 1u);
  const std::u16string copyFolder =
      u"C:\\Users\\user\\AppData\\Local\\Temp\\" + Utf8ToUtf16(copies[0].filename().string());
  // Started by the elevated copy, whose command line (its SKIPUAC switch too) it passes on.
  const std::regex copyStart(
      "\"" + std::regex_replace(Utf16ToUtf8(copyFolder), std::regex(R"(\\)"), R"(\\)") +
      R"(\\Uninstall\.exe" /PATH="C:\\KOVA Test\\" /SKIPUAC=[0-9]+ /AUTO /SILENT)");
  const std::vector<host::MachineLogRecord> processes = MachineLog(host::MachineLogKind::Process);
  EXPECT_TRUE(std::any_of(processes.begin(), processes.end(), [&](const auto& record) {
    return record.elevated && std::regex_match(Utf16ToUtf8(record.fields[1]), copyStart);
  }));
  // The integration program was asked to undo its registrations (last, after what the
  // install asked of it).
  std::vector<std::u16string> calls = ElevatorCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), u"/REG=U");
  EXPECT_FALSE(ProductRegistered());
  EXPECT_FALSE(fs::exists(desktopLink));
  EXPECT_FALSE(fs::exists(startMenu));
  // Every recorded file, the empty folders and the backups (an automatic run). The installed
  // configuration is not in the record: it stays for a later install, and so does the folder.
  EXPECT_EQ(Left(folder), std::vector<std::string>{"KOVA.ini"});

  // The copies and then their folder go at the next restart.
  EXPECT_TRUE(fs::exists(copies[0] / "Uninstall.exe"));
  EXPECT_TRUE(fs::exists(copies[0] / "Uninstall.dat"));
  EXPECT_EQ(PendingDeletions(),
            (std::vector<std::u16string>{copyFolder + u"\\Uninstall.exe",
                                         copyFolder + u"\\Uninstall.dat", copyFolder}));
  ToolOptions options;
  options.Env = {"SETUP_HOST_ROOT=" + machine.Root()};
  ToolResult reboot = RunTool(Bin("setup-host"), {"reboot"}, options);
  EXPECT_EQ(reboot.ExitCode, 0) << reboot.Err;
  EXPECT_TRUE(CopyFolders().empty());
}

// Links planted in the temporary folder under the copies' names, pointing at a user's
// documents: the elevated uninstaller must neither write through them nor delete through them.
TEST_F(UninstallRun, LinksPlantedInTheTemporaryFolderAreNeverWrittenThrough) {
  Install();
  const fs::path documents = fs::path(machine.DriveC()) / "Users/user/Documents";
  Touch(documents / "thesis.doc");
  Touch(documents / "budget.xls");
  fs::create_symlink(documents / "thesis.doc", temp / "Uninstall.dat");
  fs::create_symlink(documents / "budget.xls", temp / "Uninstall.exe");
  Uninstall();
  EXPECT_TRUE(MachineLog(host::MachineLogKind::MessageBox).empty());
  EXPECT_FALSE(ProductRegistered());
  EXPECT_EQ(Left(folder), std::vector<std::string>{"KOVA.ini"});
  Reboot();
  for (const char* name : {"thesis.doc", "budget.xls"}) {
    std::ifstream in(documents / name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "data") << name;
    EXPECT_EQ(fs::status(documents / name).permissions() & fs::perms::others_write, fs::perms::none)
        << name;
  }
  EXPECT_TRUE(fs::is_symlink(temp / "Uninstall.dat"));
  EXPECT_TRUE(fs::is_symlink(temp / "Uninstall.exe"));
}

// Folder names that look like the setup's own escapes: the record must name the files that
// are really there, so that the uninstall removes them all.
TEST_F(UninstallRun, FoldersNamedLikeEscapesAreRecordedAsTheyAre) {
  struct Case {
    const char* belowC;
    std::string windowsFolder;
  } cases[] = {
      {"Apps/nova", R"(C:\Apps\nova\)"},
      {"Apps/$DESTx", R"(C:\Apps\$DESTx\)"},
      {"Apps/$TEMP $NAME", R"(C:\Apps\$TEMP $NAME\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.belowC);
    const fs::path installed = fs::path(machine.DriveC()) / c.belowC;
    Run(Bin("KOVA-Setup.exe"), "KOVA-Setup.exe /AUTO=\"" + c.windowsFolder + "\" /SILENT");
    ASSERT_TRUE(fs::exists(installed / "Uninstall.exe"));
    ASSERT_TRUE(fs::exists(installed / "KOVA.exe"));
    UninstallFrom(installed, c.windowsFolder);
    EXPECT_TRUE(MachineLog(host::MachineLogKind::MessageBox).empty());
    EXPECT_EQ(Left(installed), std::vector<std::string>{"KOVA.ini"});
    EXPECT_FALSE(ProductRegistered());
  }
}

// A folder deep enough that the installed files' paths pass MAX_PATH (and their folders
// CreateDirectory's 248 characters): the install and the uninstall reach them all.
TEST_F(UninstallRun, FilesBeyondTheLengthLimitInstallAndGoAgain) {
  std::string windowsFolder = R"(C:\KOVA Test\)";
  fs::path deep = folder;
  while (windowsFolder.size() < 246) {
    const std::string level =
        "Level " + std::string(std::min<size_t>(30, 239 - windowsFolder.size()), 'x');
    windowsFolder += level + "\\";
    deep /= level;
  }
  ASSERT_EQ(windowsFolder.size(), 246u);
  ASSERT_GE(windowsFolder.size() + std::string("Icons\\Formats\\AIFF.ico").size(), 260u);

  Run(Bin("KOVA-Setup.exe"), "KOVA-Setup.exe /AUTO=\"" + windowsFolder + "\" /SILENT");
  EXPECT_TRUE(MachineLog(host::MachineLogKind::MessageBox).empty());
  EXPECT_TRUE(fs::exists(deep / "Icons/Formats/AIFF.ico"));
  EXPECT_TRUE(fs::exists(deep / "KOVA.ini"));
  ASSERT_TRUE(fs::exists(deep / "Uninstall.dat"));
  ASSERT_TRUE(ProductRegistered());

  UninstallFrom(deep, windowsFolder, "/AUTO /SILENT");
  EXPECT_TRUE(MachineLog(host::MachineLogKind::MessageBox).empty());
  EXPECT_FALSE(ProductRegistered());
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(deep))
    left.push_back(fs::relative(entry.path(), deep).string());
  EXPECT_EQ(left, std::vector<std::string>{"KOVA.ini"});
}

// The player still running: its program cannot be deleted, so it leaves the folder under a
// temporary name and goes at the next restart.
TEST_F(UninstallRun, AProgramInUseIsMovedAsideAndDeletedAtRestart) {
  Install();
  Touch(folder / "Profile/KOVA.ini");
  {
    ChildProcess player("setup-host",
                        {"hold", (folder / "KOVA.exe").string(), "--share", "running"});
    ASSERT_EQ(player.ReadLine().rfind("holding ", 0), 0u);
    Uninstall();
    EXPECT_TRUE(MachineLog(host::MachineLogKind::MessageBox).empty());
    EXPECT_FALSE(fs::exists(folder / "KOVA.exe"));
    EXPECT_EQ(player.Stop(), 0);
  }
  // The portable profile is the user's: it stays, and with it the folder.
  EXPECT_TRUE(fs::exists(folder / "Profile/KOVA.ini"));
  EXPECT_FALSE(fs::exists(folder / "!Backup"));
  std::vector<fs::path> parked;
  for (const auto& entry : fs::directory_iterator(temp))
    if (entry.path().filename().string().rfind("del", 0) == 0)
      parked.push_back(entry.path());
  ASSERT_EQ(parked.size(), 1u);
  Reboot();
  EXPECT_FALSE(fs::exists(parked[0]));
}

// Links planted in the installation folder to the user's documents: the backups' folder goes
// with its link, and nothing the links point to is deleted, not even an empty folder.
TEST_F(UninstallRun, LinksInTheFolderGoAsLinksAndTheUsersFilesStay) {
  Install();
  const fs::path documents = fs::path(machine.DriveC()) / "Users/user/Documents";
  const std::vector<std::string> userFiles = {"letter.txt", "Photos/cat.jpg", "Taxes/2026.pdf"};
  for (const std::string& name : userFiles)
    Touch(documents / name);
  fs::create_directories(documents / "Empty");
  fs::create_directory_symlink(documents, folder / "!Backup/Documents");
  fs::create_symlink(documents / "letter.txt", folder / "!Backup/letter.zip");
  fs::create_directory_symlink(documents, folder / "Shared");

  Uninstall();

  EXPECT_TRUE(MachineLog(host::MachineLogKind::MessageBox).empty());
  EXPECT_FALSE(fs::exists(folder / "KOVA.exe"));
  for (const std::string& name : userFiles)
    EXPECT_EQ(ReadHostFile((documents / name).string()), "data") << name;
  EXPECT_TRUE(fs::is_directory(documents / "Empty"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "!Backup")));
  // A link that is not the product's stays, and with it the folder.
  EXPECT_TRUE(fs::is_symlink(folder / "Shared"));
}

TEST_F(UninstallRun, ADamagedOrMissingRecordStopsBeforeAnythingIsDeleted) {
  Install();
  const std::string data = (folder / "Uninstall.dat").string();
  // Uninstall.dat as a package of the given files.
  const fs::path made = fs::path(machine.Outside()) / "made";
  auto pack = [&](const std::vector<std::pair<std::string, std::string>>& files) {
    fs::remove_all(made);
    fs::create_directories(made);
    for (const auto& [name, bytes] : files)
      std::ofstream(made / name, std::ios::binary) << bytes;
    ToolResult r = RunTool(Bin("setup-tool"), {"pack", data, made.string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
  };
  const std::u16string damaged = u"The uninstall data is damaged: ";
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::u16string message;
  } cases[] = {
      {"damaged",
       [&] {
         std::fstream file(data, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(40);
         file.put('\x55');
       },
       u"Package was corrupted"},
      {"garbage record",
       [&] {
         pack({{"Uninstall.ini", std::string("\x07\xff\x00#!x", 6)}});
       },
       damaged + u"\"Uninstall.ini\" has no section \"Uninstall\"."},
      {"no list of files",
       [&] {
         pack({{"Uninstall.ini", "[Common]\r\nRemoveBackups=1\r\n"}});
       },
       damaged + u"\"Uninstall.ini\" has no section \"Uninstall\"."},
      // Without its record the uninstaller once ran as an installer over the installation.
      {"no record",
       [&] {
         pack({{"KOVA.ini", "[Common]\r\n"}});
       },
       damaged + u"it holds no \"Uninstall.ini\"."},
      // 65 MiB of zeros packs into kilobytes: refused from the header, before any is unpacked.
      {"oversized",
       [&] {
         pack({{"Uninstall.ini", std::string(65u << 20, '\0')}});
       },
       u"Package was corrupted: it declares 68157492 bytes"},
      {"missing", [&] { fs::remove(data); },
       u"Cannot open file \"C:\\KOVA Test\\Uninstall.dat\". The system cannot find the file "
       u"specified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    fs::remove(host::MachineLogPath(host::MachineLogKind::MessageBox));
    Uninstall("/AUTO /SILENT", 1);
    std::vector<host::MachineLogRecord> boxes = MachineLog(host::MachineLogKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].fields[0], u"Setup");
    EXPECT_EQ(boxes[0].fields[1].substr(0, c.message.size()), c.message)
        << Utf16ToUtf8(boxes[0].fields[1]);
    EXPECT_EQ(boxes[0].fields[3], u"Error");
    EXPECT_TRUE(fs::exists(folder / "KOVA.exe"));
    EXPECT_TRUE(fs::exists(folder / "Uninstall.exe"));
    EXPECT_TRUE(ProductRegistered());
    for (const std::u16string& call : ElevatorCalls())
      EXPECT_EQ(call.find(u"/REG=U"), std::u16string::npos);
    EXPECT_TRUE(CopyFolders().empty());
    EXPECT_TRUE(fs::exists(desktopLink));
  }
}

} // namespace
