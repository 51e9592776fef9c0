#include "ZUT/Base/command_line.h"
#include "ZUT/Base/file_system.h"
#include "child_role.h"
#include "core/setup_file_operations.h"
#include "core/setup_relaunch.h"
#include "core/setup_spawn_service.h"
#include "platform/errors.h"
#include "platform/host/host_config.h"
#include "platform/host/machine_log.h"
#include "platform/host/reboot.h"
#include "platform/process.h"
#include "platform/text.h"
#include "support/temp_machine.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>

using namespace platform;

namespace {

std::string ResultFile() {
  return std::string(std::getenv("SETUP_HOST_ROOT")) + "/result.txt";
}

// The elevated copy: a client of the window named by SKIPUAC, asking it to open two files;
// ends with 7, which the first process must hand on.
int ElevatedClientRole() {
  std::u16string text = GetCommandLineRest(GetCommandLine()), window;
  if (!GetSwitchValue(text, SwitchSkipUac, window))
    return 3;
  TSetupSpawnService::Initialize(std::stoull(Utf16ToUtf8(window)));
  TSetupSpawnService::Execute(u"C:\\Docs\\Readme.txt");
  TSetupSpawnService::Execute(u"https://kova.example/");
  return 7;
}
const bool elevatedClientRole = RunChildRoleIfAsked("elevated-client", ElevatedClientRole);

// The setup started by a standard user: relaunches itself elevated; the exit code says
// whether the elevated copy ran (10 + its exit code), the prompt was refused (0), or the start
// failed (2).
int ElevateRole() {
  try {
    uint32_t exitCode = 99;
    bool ran = RunElevated(u"--kova-child elevated-client", exitCode);
    TSetupSpawnService::Finalize();
    return ran ? 10 + static_cast<int>(exitCode) : 0;
  } catch (const Exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
}
const bool elevateRole = RunChildRoleIfAsked("elevate", ElevateRole);

// The installed uninstaller: restarts from the temporary folder.
int RestartRole() {
  try {
    RestartUninstaller(u"/AUTO --kova-child restarted");
  } catch (const Exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
const bool restartRole = RunChildRoleIfAsked("restart", RestartRole);

// The restarted copy: writes its command line and whether its data file is beside it.
int RestartedRole() {
  std::ofstream(ResultFile()) << Utf16ToUtf8(GetCommandLine()) << "|" << IsUninstaller() << "|"
                              << zut::FileExists(zut::ChangeExt(zut::GetExeFileName(), u".dat"));
  return 0;
}
const bool restartedRole = RunChildRoleIfAsked("restarted", RestartedRole);

std::vector<std::vector<std::u16string>> Log(host::MachineLogKind kind) {
  std::vector<host::MachineLogRecord> records;
  std::string error;
  EXPECT_TRUE(host::ReadMachineLog(kind, records, error)) << error;
  std::vector<std::vector<std::u16string>> result;
  for (auto& record : records) {
    result.push_back(record.fields);
    result.back().push_back(record.elevated ? u"elevated" : u"user");
  }
  return result;
}

class RelaunchTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (IsChildProcess())
      std::_Exit(99); // a child whose role is not here must not run the tests
  }
  void TearDown() override { TSetupSpawnService::Finalize(); }

  // Runs this test binary as C:\\Setup\\Setup.exe with the command-line text, started by a
  // standard user; returns its exit code.
  uint32_t RunSetup(std::u16string_view text) {
    if (!std::filesystem::exists(machine.DriveC() + "/Setup/Setup.exe")) {
      host::HostConfig config = host::LoadHostConfig();
      config.admin = false;
      EXPECT_TRUE(host::SaveHostConfig(machine.Root(), config));
      std::filesystem::create_directories(machine.DriveC() + "/Setup");
      std::filesystem::copy_file("/proc/self/exe", machine.DriveC() + "/Setup/Setup.exe");
    }
    ProcessStartup startup;
    startup.currentDirectory = u"C:\\Setup";
    auto process = CreateProcess(u"C:\\Setup\\Setup.exe " + std::u16string(text), startup);
    EXPECT_TRUE(process);
    if (!process)
      return 99;
    EXPECT_EQ(WaitForSingleObject(*process, 30000), WaitObject0);
    uint32_t code = 99;
    process->GetExitCode(code);
    return code;
  }

  TempMachine machine;
};

TEST_F(RelaunchTest, ElevatedCopyOpensFilesThroughTheWaitingFirstProcess) {
  EXPECT_EQ(RunSetup(u"--kova-child elevate"), 17u) << "the elevated copy's exit code";
  auto shell = Log(host::MachineLogKind::Shell);
  ASSERT_EQ(shell.size(), 3u);
  EXPECT_EQ(shell[0][0], u"runas");
  EXPECT_EQ(shell[0][1], u"C:\\Setup\\Setup.exe");
  std::u16string parameters = shell[0][2];
  EXPECT_TRUE(parameters.starts_with(u"/SKIPUAC=")) << Utf16ToUtf8(parameters);
  EXPECT_TRUE(parameters.ends_with(u" --kova-child elevated-client")) << Utf16ToUtf8(parameters);
  EXPECT_EQ(shell[0][3], u"C:\\Setup\\"); // the current folder, with its delimiter
  // The requests of the elevated copy were opened by the waiting first process, as the user.
  EXPECT_EQ(shell[1][1], u"C:\\Docs\\Readme.txt");
  EXPECT_EQ(shell[1].back(), u"user");
  EXPECT_EQ(shell[2][1], u"https://kova.example/");
  EXPECT_EQ(shell[2].back(), u"user");
}

TEST_F(RelaunchTest, RefusedElevationIsQuietAndStartsNothing) {
  host::HostConfig config;
  config.admin = false;
  config.elevationAccepted = false;
  ASSERT_TRUE(host::SaveHostConfig(machine.Root(), config));
  EXPECT_EQ(RunSetup(u"--kova-child elevate"), 0u);
  auto processes = Log(host::MachineLogKind::Process);
  ASSERT_EQ(processes.size(), 1u) << "only the first process";
  auto shell = Log(host::MachineLogKind::Shell);
  ASSERT_EQ(shell.size(), 1u);
  EXPECT_EQ(shell[0][4], u"cancelled");
}

TEST_F(RelaunchTest, InitializeTwiceIsRefused) {
  TSetupSpawnService::Initialize(0);
  EXPECT_NE(TSetupSpawnService::Window(), 0u);
  EXPECT_NE(TSetupSpawnService::Token(), 0u);
  try {
    TSetupSpawnService::Initialize(0);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"SpawnService is already initialized");
  }
}

TEST_F(RelaunchTest, WithoutTheServiceExecuteGoesThroughTheShellExecutable) {
  TSetupSpawnService::Execute(u"C:\\Docs\\Readme.txt");
  auto shell = Log(host::MachineLogKind::Shell);
  ASSERT_EQ(shell.size(), 1u);
  EXPECT_EQ(shell[0][0], u"open");
  EXPECT_EQ(shell[0][1], u"Explorer.exe");
  EXPECT_EQ(shell[0][2], u"C:\\Docs\\Readme.txt");
}

TEST_F(RelaunchTest, AClientOfAWindowThatIsGoneLosesItsRequestQuietly) {
  TSetupSpawnService::Initialize(0);
  WindowHandle gone = TSetupSpawnService::Window();
  TSetupSpawnService::Finalize();
  TSetupSpawnService::Initialize(gone);
  TSetupSpawnService::Execute(u"C:\\Docs\\Readme.txt");
  EXPECT_TRUE(Log(host::MachineLogKind::Shell).empty());
}

TEST_F(RelaunchTest, UninstallerRestartsFromTheTemporaryFolderWithItsDataFile) {
  std::filesystem::path folder = machine.DriveC() + "/KOVA";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file("/proc/self/exe", folder / "Uninstall.exe");
  std::ofstream(folder / "Uninstall.dat") << "data";

  auto first = CreateProcess(u"C:\\KOVA\\Uninstall.exe --kova-child restart ");
  ASSERT_TRUE(first);
  ASSERT_EQ(WaitForSingleObject(*first, 20000), WaitObject0);
  uint32_t code = 0;
  first->GetExitCode(code);
  EXPECT_EQ(code, 0u);

  // The copy is not waited for by its starter.
  std::string result;
  for (int i = 0; i < 400 && result.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(ResultFile());
    std::stringstream text;
    text << in.rdbuf();
    result = text.str();
  }
  // The copies run from a folder of their own, created for them; the restart removes the copies
  // and then that folder.
  const std::regex expected(
      R"(^"(C:\\Users\\user\\AppData\\Local\\Temp\\(Uninstall-[0-9A-F]{8})\\)Uninstall\.exe" )"
      R"(/PATH="C:\\KOVA\\" /AUTO --kova-child restarted\|1\|1$)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(result, match, expected)) << result;
  const std::u16string copies = Utf8ToUtf16(match[1].str());
  std::vector<host::PendingOperation> pending;
  ASSERT_TRUE(host::ReadPendingOperations(pending));
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(pending[0].from, copies + u"Uninstall.exe");
  EXPECT_EQ(pending[1].from, copies + u"Uninstall.dat");
  EXPECT_EQ(pending[2].from, copies.substr(0, copies.size() - 1));
  std::vector<host::PendingOutcome> outcomes;
  ASSERT_TRUE(host::PerformPendingOperations(outcomes));
  for (const auto& outcome : outcomes)
    EXPECT_EQ(outcome.error, 0u) << Utf16ToUtf8(outcome.operation.from);
  EXPECT_FALSE(std::filesystem::exists(machine.DriveC() + "/Users/user/AppData/Local/Temp/" +
                                       match[2].str()));
}

} // namespace
