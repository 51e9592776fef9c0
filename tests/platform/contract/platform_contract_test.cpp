// The platform interface's behaviour that both backends share: share modes, registry views,
// shell links, messages across threads and processes, synchronised calls, processes, MD5.
// A test that needs a second process starts this program again with "--kova-contract-child"
// and a role, which runs instead of the tests.
#include "contract_fixture.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/md5.h"
#include "platform/messaging.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/system.h"

#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using namespace platform;

namespace {

constexpr char16_t ChildMarker[] = u"--kova-contract-child ";
constexpr char16_t RaisingWindowClass[] = u"KovaContractRaiser";

// A top-level window whose procedure answers WmUser with 5 and raises for WmUser + 1; it
// closes on WM_CLOSE, which ends the process with exit code 0.
int RaisingWindowRole() {
  WindowHandle window = CreateWindow(
      RaisingWindowClass, WindowKind::TopLevel,
      [](WindowHandle self, uint32_t message, WParam wParam, LParam lParam) -> LResult {
        if (message == WmUser)
          return 5;
        if (message == WmUser + 1)
          throw std::runtime_error("the receiver refused");
        if (message == WmClose) {
          DestroyWindow(self);
          PostQuitMessage(0);
          return 0;
        }
        return DefWindowProc(self, message, wParam, lParam);
      });
  if (!window)
    return 3;
  Message message;
  while (GetMessage(message))
    DispatchMessage(message);
  return 0;
}

// Runs the role this process was started for, once every static object exists.
class ChildRole : public ::testing::Environment {
public:
  void SetUp() override {
    std::u16string line = GetCommandLine();
    size_t marker = line.find(ChildMarker);
    if (marker == std::u16string::npos)
      return;
    std::u16string role = line.substr(marker + std::u16string_view(ChildMarker).size());
    if (role == u"raising-window")
      std::exit(RaisingWindowRole());
    // Tells through its exit code whether it runs with administrator rights.
    if (role == u"rights")
      std::exit(IsUserAnAdmin() ? 7 : 8);
    std::exit(99);
  }
};

const auto* const childRole = ::testing::AddGlobalTestEnvironment(new ChildRole);

std::unique_ptr<Process> StartChild(std::u16string_view role) {
  return CreateProcess(u"\"" + GetModuleFileName() + u"\" " + ChildMarker + std::u16string(role));
}

WindowHandle WaitForWindow(std::u16string_view className) {
  for (int i = 0; i < 400; ++i) {
    if (WindowHandle window = FindWindow(className))
      return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return 0;
}

class PlatformContract : public ::testing::Test {
protected:
  // A fresh folder below the system's temporary folder.
  std::u16string Scratch() {
    std::u16string name;
    if (!GetTempFileName(GetTempPath(), u"kct", 0, name) || !DeleteFile(name) ||
        !CreateDirectory(name))
      throw std::runtime_error("no scratch folder");
    return name + u"\\";
  }
  ContractSystem system_;
};

TEST_F(PlatformContract, ShareModesDecideWhichOpensSucceed) {
  std::u16string file = Scratch() + u"held.bin";
  FileHandle writer = CreateFile(file, GenericWrite, FileShareRead, CreationDisposition::CreateNew);
  ASSERT_NE(writer, InvalidFileHandle);
  // Reading is shared; a second writer and a delete are not.
  FileHandle reader = CreateFile(file, GenericRead, FileShareRead | FileShareWrite,
                                 CreationDisposition::OpenExisting);
  EXPECT_NE(reader, InvalidFileHandle);
  EXPECT_EQ(CreateFile(file, GenericWrite, FileShareRead | FileShareWrite,
                       CreationDisposition::OpenExisting),
            InvalidFileHandle);
  EXPECT_EQ(GetLastError(), ErrorSharingViolation);
  EXPECT_FALSE(DeleteFile(file));
  EXPECT_EQ(GetLastError(), ErrorSharingViolation);
  EXPECT_EQ(CreateFile(file, GenericWrite, FileShareRead, CreationDisposition::CreateNew),
            InvalidFileHandle);
  EXPECT_EQ(GetLastError(), ErrorFileExists);
  CloseHandle(reader);
  CloseHandle(writer);
  EXPECT_TRUE(DeleteFile(file));
}

TEST_F(PlatformContract, ThirtyTwoBitKeysOfHklmSoftwareLiveBelowWow6432Node) {
  RegKeyHolder key;
  ASSERT_EQ(RegCreateKeyEx(HKeyLocalMachine, u"Software\\KovaContract", KeyAllAccess, key.Ref()),
            ErrorSuccess);
  ASSERT_EQ(RegWriteDword(key.Get(), u"Value", 17), ErrorSuccess);

  RegKeyHolder seen;
  ASSERT_EQ(RegOpenKeyEx(HKeyLocalMachine, u"Software\\Wow6432Node\\KovaContract",
                         KeyRead | KeyWow64_64Key, seen.Ref()),
            ErrorSuccess);
  uint32_t value = 0;
  EXPECT_EQ(RegReadDword(seen.Get(), u"Value", value), ErrorSuccess);
  EXPECT_EQ(value, 17u);
  RegKeyHolder absent;
  EXPECT_EQ(RegOpenKeyEx(HKeyLocalMachine, u"Software\\KovaContract", KeyRead | KeyWow64_64Key,
                         absent.Ref()),
            ErrorFileNotFound);
  EXPECT_EQ(RegDeleteTree(HKeyLocalMachine, u"Software\\KovaContract"), ErrorSuccess);
}

TEST_F(PlatformContract, ShellLinksKeepTheirTargetAndOtherFilesAreNoLinks) {
  std::u16string folder = Scratch();
  std::u16string target = u"C:\\Windows\\notepad.exe";
  ASSERT_TRUE(SaveShellLink(folder + u"Notes.lnk", target)) << GetLastError();
  std::u16string read;
  ASSERT_TRUE(LoadShellLinkTarget(folder + u"Notes.lnk", read)) << GetLastError();
  EXPECT_EQ(read, target);

  FileHandle text =
      CreateFile(folder + u"plain.txt", GenericWrite, 0, CreationDisposition::CreateNew);
  uint32_t written = 0;
  WriteFile(text, "not a link", 10, written);
  CloseHandle(text);
  EXPECT_FALSE(LoadShellLinkTarget(folder + u"plain.txt", read));
  EXPECT_EQ(GetLastError(), ErrorBadFormat);
  EXPECT_FALSE(LoadShellLinkTarget(folder + u"missing.lnk", read));
  EXPECT_EQ(GetLastError(), ErrorFileNotFound);
}

TEST_F(PlatformContract, SendsFromAnotherThreadRunOnTheOwnerAndCarryExceptionsBack) {
  WindowHandle window = CreateWindow(
      u"KovaContractWindow", WindowKind::MessageOnly,
      [](WindowHandle self, uint32_t message, WParam wParam, LParam lParam) -> LResult {
        if (message != WmUser)
          return DefWindowProc(self, message, wParam, lParam);
        if (wParam)
          throw std::runtime_error("refused");
        return IsMainThread() ? 1 : 2;
      });
  ASSERT_NE(window, 0u);
  LResult result = 0;
  std::string caught;
  bool synchronisedOnMain = false;
  Thread worker([&] {
    result = SendMessage(window, WmUser, 0, 0);
    try {
      SendMessage(window, WmUser, 1, 0);
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
    Synchronize([&] { synchronisedOnMain = IsMainThread(); });
  });
  Waitable* objects[] = {&worker};
  EXPECT_EQ(MsgWaitForObjects(objects, 30000), WaitObject0);
  worker.Join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(caught, "refused");
  EXPECT_TRUE(synchronisedOnMain);
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(SendMessage(window, WmUser, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ErrorInvalidWindowHandle);
}

// Another process cannot raise into the sender: its procedure's exception fails the send
// with ErrorInvalidFunction, and the next send to the same window succeeds again.
TEST_F(PlatformContract, ASendToAnotherProcessFailsWhenTheReceiverRaises) {
  auto child = StartChild(u"raising-window");
  ASSERT_TRUE(child) << GetLastError();
  WindowHandle window = WaitForWindow(RaisingWindowClass);
  ASSERT_NE(window, 0u);
  uint32_t owner = 0;
  GetWindowThreadProcessId(window, &owner);
  EXPECT_EQ(owner, child->Id());

  EXPECT_EQ(SendMessage(window, WmUser, 0, 0), 5);
  EXPECT_EQ(SendMessage(window, WmUser + 1, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ErrorInvalidFunction);
  EXPECT_EQ(SendMessage(window, WmUser, 0, 0), 5);

  SendMessage(window, WmClose, 0, 0);
  Waitable* objects[] = {child.get()};
  ASSERT_EQ(MsgWaitForObjects(objects, 30000), WaitObject0);
  uint32_t code = 1;
  EXPECT_TRUE(child->GetExitCode(code));
  EXPECT_EQ(code, 0u);
}

// The elevated relaunch: "runas" starts the program with administrator rights, hands its
// process over, and a missing program fails before anything starts.
TEST_F(PlatformContract, RunasStartsAnElevatedProcessThatCanBeWaitedFor) {
  // A copy under a program's name, which the shell starts on every system.
  const std::u16string program = Scratch() + u"Rights.exe";
  ASSERT_TRUE(CopyFile(GetModuleFileName(), program, true)) << GetLastError();
  ShellExecuteInfo info;
  info.verb = u"runas";
  info.file = program;
  info.parameters = std::u16string(ChildMarker) + u"rights";
  info.keepProcess = info.noAsync = info.noErrorUi = info.noZoneChecks = true;
  ASSERT_TRUE(ShellExecuteEx(info)) << GetLastError();
  ASSERT_TRUE(info.process);
  Waitable* objects[] = {info.process.get()};
  ASSERT_EQ(MsgWaitForObjects(objects, 30000), WaitObject0);
  uint32_t code = 0;
  EXPECT_TRUE(info.process->GetExitCode(code));
  EXPECT_EQ(code, 7u);

  ShellExecuteInfo missing;
  missing.verb = u"runas";
  missing.file = Scratch() + u"Missing.exe";
  missing.keepProcess = missing.noAsync = missing.noErrorUi = true;
  EXPECT_FALSE(ShellExecuteEx(missing));
  EXPECT_EQ(GetLastError(), ErrorFileNotFound);
  EXPECT_FALSE(missing.process);
}

TEST_F(PlatformContract, AnAutoResetEventWakesOneWait) {
  Event event(false, true);
  Waitable* objects[] = {&event};
  EXPECT_EQ(WaitForObjects(objects, 0), WaitObject0);
  EXPECT_EQ(WaitForObjects(objects, 0), WaitTimeout);
}

TEST_F(PlatformContract, TheOwnProcessIsFoundByItsId) {
  std::u16string image;
  ASSERT_TRUE(QueryProcessImageName(GetCurrentProcessId(), image)) << GetLastError();
  EXPECT_EQ(image, GetModuleFileName());
}

TEST_F(PlatformContract, Md5OfKnownInputs) {
  const struct {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {std::string(100000, 'a'), "1af6d6f2f682f76f80e606aeaaee1680"},
  };
  Md5 md5;
  for (const auto& c : cases) {
    md5.Update(c.input.data(), c.input.size());
    EXPECT_EQ(Md5Hex(md5.Finish()), c.digest) << c.input.size();
  }
}

} // namespace
