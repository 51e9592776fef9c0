#include "platform/errors.h"
#include "platform/machine_fixture.h"
#include "platform/messaging.h"
#include "platform/process.h"
#include "platform/text.h"

#include <cstdlib>

using namespace platform;

namespace {

class SetupHostWindow : public MachineTest {
protected:
  // Starts setup-host window with its output on a pipe; returns after its first line.
  std::unique_ptr<Process> Start(std::u16string_view arguments, std::string& firstLine) {
    FileHandle writeEnd;
    EXPECT_TRUE(CreatePipe(output_, writeEnd));
    ProcessStartup startup;
    startup.stdOutput = writeEnd;
    std::u16string program = Utf8ToUtf16(std::string(std::getenv("KOVA_BIN_DIR")) + "/setup-host");
    auto process =
        CreateProcess(u"\"" + program + u"\" window " + std::u16string(arguments), startup);
    CloseHandle(writeEnd);
    firstLine = ReadLine();
    return process;
  }
  std::string ReadLine() {
    std::string line;
    char c;
    uint32_t read = 0;
    while (platform::ReadFile(output_, &c, 1, read) && read == 1 && c != '\n')
      line += c;
    return line;
  }
  void TearDown() override {
    CloseHandle(output_);
    MachineTest::TearDown();
  }
  FileHandle output_ = InvalidFileHandle;
};

} // namespace

TEST_F(SetupHostWindow, StandsInForARunningProgramUntilItAcceptsAClose) {
  std::string ready;
  auto process = Start(
      u"--class TKOVA2MainW --exe \"C:\\Program Files\\KOVA\\KOVA.exe\" --ignore-close 1", ready);
  ASSERT_TRUE(process);
  WindowHandle window = FindWindow(u"TKOVA2MainW");
  ASSERT_NE(window, 0u);
  EXPECT_EQ(ready, "window TKOVA2MainW " + std::to_string(window));
  uint32_t pid = 0;
  GetWindowThreadProcessId(window, &pid);
  EXPECT_EQ(pid, process->Id());
  std::u16string image;
  ASSERT_TRUE(QueryProcessImageName(pid, image));
  EXPECT_EQ(image, u"C:\\Program Files\\KOVA\\KOVA.exe");

  SendMessage(window, WmClose, 0, 0);
  EXPECT_EQ(ReadLine(), "close request 1 ignored");
  EXPECT_EQ(FindWindow(u"TKOVA2MainW"), window);
  SendMessage(window, WmClose, 0, 0);
  EXPECT_EQ(ReadLine(), "close request 2 accepted");
  ASSERT_EQ(WaitForSingleObject(*process, 10000), WaitObject0);
  uint32_t code = 1;
  process->GetExitCode(code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(FindWindow(u"TKOVA2MainW"), 0u);
}

// The window ends its process as soon as it has answered; the answer must still reach the
// sender, as a send that was carried out is no failure.
TEST_F(SetupHostWindow, ASendThatEndsTheReceiverStillGetsItsAnswer) {
  for (int round = 0; round < 10; ++round) {
    std::string ready;
    auto process = Start(u"--class TEndsAtOnce", ready);
    ASSERT_TRUE(process);
    WindowHandle window = FindWindow(u"TEndsAtOnce");
    ASSERT_NE(window, 0u);
    SetLastError(0);
    SendMessage(window, WmClose, 0, 0);
    EXPECT_EQ(GetLastError(), 0u) << "round " << round;
    ASSERT_EQ(WaitForSingleObject(*process, 10000), WaitObject0);
    CloseHandle(output_);
    output_ = InvalidFileHandle;
  }
}

TEST_F(SetupHostWindow, WrongArgumentsAreUsageErrors) {
  for (const char16_t* arguments :
       {u"", u"--class", u"--class X --ignore-close many", u"--bogus 1"}) {
    std::string line;
    auto process = Start(arguments, line);
    ASSERT_TRUE(process);
    WaitForSingleObject(*process, 10000);
    uint32_t code = 0;
    process->GetExitCode(code);
    EXPECT_EQ(code, 2u) << Utf16ToUtf8(arguments);
    CloseHandle(output_);
    output_ = InvalidFileHandle;
  }
}
