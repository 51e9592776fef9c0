#include "ZUT/Base/command_line.h"
#include "ZUT/Base/file_system.h"
#include "child_role.h"
#include "core/setup_file_operations.h"
#include "core/setup_relaunch.h"
#include "core/setup_spawn_service.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "support/pending_renames.h"

#ifdef _WIN32
#include "platform/win32/elevation_prompt.h"
#else
#include "platform/host/host_config.h"
#include "platform/host/machine.h"
#include "platform/host/reboot.h"
#endif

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

// What a child role leaves for the test, at the top of drive C:.
std::string ResultFile() {
#ifdef _WIN32
  return "C:/relaunch-result.txt";
#else
  return std::string(std::getenv("SETUP_HOST_ROOT")) + "/drive_c/relaunch-result.txt";
#endif
}

std::string ReadResult() {
  std::ifstream in(ResultFile());
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The elevated copy: a client of the window named by SKIPUAC, asking it to open two files;
// ends with 7, which the first process must hand on.
int ElevatedClientRole() {
  std::ofstream(ResultFile()) << "elevated copy ran";
  std::u16string text = GetCommandLineRest(GetCommandLine()), window;
  if (!GetSwitchValue(text, SwitchSkipUac, window))
    return 3;
  TSetupSpawnService::Initialize(std::stoull(Utf16ToUtf8(window)));
  TSetupSpawnService::Execute(u"C:\\Docs\\Readme.txt");
  TSetupSpawnService::Execute(u"https://kova.example/");
  return 7;
}
const bool elevatedClientRole = RunChildRoleBeforeTests("elevated-client", ElevatedClientRole);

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
const bool elevateRole = RunChildRoleBeforeTests("elevate", ElevateRole);

// The same with the user saying no to the prompt: on the emulated machine its host.ini says so
// (the test writes it); Wine shows no prompt, so the backend is told to answer as a refusal.
int ElevateRefusedRole() {
#ifdef _WIN32
  win32::RefuseNextElevationPrompt();
#endif
  return ElevateRole();
}
const bool elevateRefusedRole = RunChildRoleBeforeTests("elevate-refused", ElevateRefusedRole);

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
const bool restartRole = RunChildRoleBeforeTests("restart", RestartRole);

// The restarted copy: writes its command line and whether its data file is beside it.
int RestartedRole() {
  std::ofstream(ResultFile()) << Utf16ToUtf8(GetCommandLine()) << "|" << IsUninstaller() << "|"
                              << zut::FileExists(zut::ChangeExt(zut::GetExeFileName(), u".dat"));
  return 0;
}
const bool restartedRole = RunChildRoleBeforeTests("restarted", RestartedRole);

std::filesystem::path OwnExecutable() {
#ifdef _WIN32
  return std::filesystem::path(GetModuleFileName());
#else
  return "/proc/self/exe";
#endif
}

using test_support::SessionManager;
using test_support::StoredPendingRenames;

// The same as (from, to) pairs of NT paths.
std::vector<std::pair<std::u16string, std::u16string>> PendingOperations() {
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  std::vector<std::u16string> strings = RegDataToEveryString(StoredPendingRenames());
  for (size_t i = 0; i + 1 < strings.size(); i += 2)
    pairs.emplace_back(strings[i], strings[i + 1]);
  return pairs;
}

std::string RegexEscaped(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

class RelaunchTest : public MachineTest {
protected:
  void SetUp() override {
    MachineTest::SetUp();
#ifndef _WIN32
    // The relaunches need the user's profile (the temporary folder) on the machine.
    std::string error;
    ASSERT_TRUE(host::CreateMachine(Root(), host::HostConfig(), true, error)) << error;
#endif
  }
  void TearDown() override {
    TSetupSpawnService::Finalize();
    MachineTest::TearDown();
  }

  // Runs this test binary as C:\Setup\Setup.exe with the command-line text, started by a
  // standard user who answers the elevation prompt as given; returns its exit code.
  uint32_t RunSetup(std::u16string_view text, bool acceptsElevation = true) {
#ifndef _WIN32
    StandardUser(acceptsElevation);
#else
    (void)acceptsElevation; // the role refuses through the backend (elevation_prompt.h)
#endif
    const std::filesystem::path setup = DriveC() / "Setup" / "Setup.exe";
    if (!std::filesystem::exists(setup)) {
      std::filesystem::create_directories(setup.parent_path());
      std::filesystem::copy_file(OwnExecutable(), setup);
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
};

#ifndef _WIN32
// Host only: the requests are followed through the emulation's shell log, and under Wine the
// waiting process would hand the documents to the prefix's own explorer.
TEST_F(RelaunchTest, ElevatedCopyOpensFilesThroughTheWaitingFirstProcess) {
  EXPECT_EQ(RunSetup(u"--kova-child elevate"), 17u) << "the elevated copy's exit code";
  auto shell = LogRecords(host::MachineLogKind::Shell);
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
#endif

TEST_F(RelaunchTest, RefusedElevationIsQuietAndStartsNothing) {
  // 0: RunElevated said "not run" without raising (an error would end in 2 and a box).
  EXPECT_EQ(RunSetup(u"--kova-child elevate-refused", false), 0u);
  EXPECT_EQ(ReadResult(), "") << "the elevated copy was started";
#ifndef _WIN32
  // The emulation's own record of the refusal and of every process started.
  auto processes = LogRecords(host::MachineLogKind::Process);
  ASSERT_EQ(processes.size(), 1u) << "only the first process";
  auto shell = LogRecords(host::MachineLogKind::Shell);
  ASSERT_EQ(shell.size(), 1u);
  EXPECT_EQ(shell[0][4], u"cancelled");
#endif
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

#ifndef _WIN32
// Host only: what was opened is seen in the emulation's shell log, which Windows does not keep.
TEST_F(RelaunchTest, WithoutTheServiceExecuteGoesThroughTheShellExecutable) {
  TSetupSpawnService::Execute(u"C:\\Docs\\Readme.txt");
  auto shell = LogRecords(host::MachineLogKind::Shell);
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
  EXPECT_TRUE(LogRecords(host::MachineLogKind::Shell).empty());
}
#endif

TEST_F(RelaunchTest, UninstallerRestartsFromTheTemporaryFolderWithItsDataFile) {
  const std::filesystem::path folder = DriveC() / "KOVA";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(OwnExecutable(), folder / "Uninstall.exe");
  std::ofstream(folder / "Uninstall.dat") << "data";
  const std::vector<uint8_t> storedBefore = StoredPendingRenames();
  const size_t pendingBefore = PendingOperations().size();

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
    result = ReadResult();
  }
  // The copies run from a folder of their own, created for them in the user's temporary
  // folder; the restart removes the copies and then that folder.
  const std::regex expected("^\"(" + RegexEscaped(Utf16ToUtf8(zut::GetTempFolder())) +
                            R"((Uninstall-[0-9A-F]{8})\\)Uninstall\.exe" )"
                            R"(/PATH="C:\\KOVA\\" /AUTO --kova-child restarted\|1\|1$)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(result, match, expected)) << result;
  const std::u16string copies = Utf8ToUtf16(match[1].str());
  auto pending = PendingOperations();
  ASSERT_EQ(pending.size(), pendingBefore + 3);
  pending.erase(pending.begin(), pending.begin() + pendingBefore);
  EXPECT_EQ(pending[0], std::make_pair(u"\\??\\" + copies + u"Uninstall.exe", std::u16string()));
  EXPECT_EQ(pending[1], std::make_pair(u"\\??\\" + copies + u"Uninstall.dat", std::u16string()));
  EXPECT_EQ(pending[2],
            std::make_pair(u"\\??\\" + copies.substr(0, copies.size() - 1), std::u16string()));
#ifndef _WIN32
  // Host only: the emulation carries out a restart; Windows would need a real one.
  std::vector<host::PendingOutcome> outcomes;
  ASSERT_TRUE(host::PerformPendingOperations(outcomes));
  for (const auto& outcome : outcomes)
    EXPECT_EQ(outcome.error, 0u) << Utf16ToUtf8(outcome.operation.from);
  EXPECT_FALSE(zut::DirectoryExists(copies));
#else
  // The copies outlive the test in the temporary folder otherwise; the restarted copy may
  // still be ending when its result is there.
  for (int i = 0; i < 100 && zut::DirectoryExists(copies); ++i) {
    zut::DirectoryDelete(copies, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(zut::DirectoryExists(copies));
  // Nor may the operations stay for the next test of the prefix to find.
  HKey key;
  ASSERT_EQ(RegOpenKeyEx(HKeyLocalMachine, SessionManager, KeySetValue, key), ErrorSuccess);
  if (storedBefore.empty())
    RegDeleteValue(key, u"PendingFileRenameOperations");
  else
    RegSetValueEx(key, u"PendingFileRenameOperations", RegMultiSz, storedBefore.data(),
                  static_cast<uint32_t>(storedBefore.size()));
  RegCloseKey(key);
#endif
}

} // namespace
