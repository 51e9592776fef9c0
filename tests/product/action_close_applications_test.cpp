// Closing the product family's running programs, with `setup-host window` stand-ins as the
// programs: windows that close on request, two of one class, and one that never closes.
#include "core/setup_errors.h"
#include "platform/file.h"
#include "platform/messaging.h"
#include "platform/process.h"
#include "platform/text.h"
#include "product/action_close_applications.h"
#include "product/action_test_fixture.h"

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

using namespace product_test;
using namespace std::chrono_literals;
using platform::host::MachineLogKind;

namespace {

// A running program's window: setup-host window, its output read through a pipe.
class WindowStandIn {
public:
  explicit WindowStandIn(const std::u16string& arguments) {
    platform::FileHandle writeEnd;
    EXPECT_TRUE(platform::CreatePipe(output_, writeEnd));
    platform::ProcessStartup startup;
    startup.stdOutput = writeEnd;
    const std::u16string program =
        platform::Utf8ToUtf16(std::string(std::getenv("KOVA_BIN_DIR")) + "/setup-host");
    process_ = platform::CreateProcess(u"\"" + program + u"\" window " + arguments, startup);
    platform::CloseHandle(writeEnd);
    EXPECT_TRUE(process_);
    // Its first line tells that the window exists.
    EXPECT_EQ(ReadLine().rfind("window ", 0), 0u);
  }
  ~WindowStandIn() {
    if (process_ && !Ended())
      ::kill(static_cast<pid_t>(process_->Id()), SIGKILL);
    platform::CloseHandle(output_);
  }
  WindowStandIn(const WindowStandIn&) = delete;
  WindowStandIn& operator=(const WindowStandIn&) = delete;

  bool Ended() {
    uint32_t code = platform::StillActive;
    return process_->GetExitCode(code) && code != platform::StillActive;
  }
  // The close requests the program saw, once it has ended.
  std::vector<std::string> CloseRequests() {
    EXPECT_EQ(platform::WaitForSingleObject(*process_, 10000), platform::WaitObject0);
    std::vector<std::string> lines;
    for (std::string line = ReadLine(); !line.empty(); line = ReadLine())
      lines.push_back(line);
    return lines;
  }

private:
  std::string ReadLine() {
    std::string line;
    char c;
    uint32_t read = 0;
    while (platform::ReadFile(output_, &c, 1, read) && read == 1 && c != '\n')
      line += c;
    return line;
  }

  platform::FileHandle output_ = platform::InvalidFileHandle;
  std::unique_ptr<platform::Process> process_;
};

class CloseApplicationsTest : public ProductActionTest {};

} // namespace

TEST_F(CloseApplicationsTest, AsksOneWindowPerClassAndPassUntilNoneIsLeft) {
  CreateSetup(u"/AUTO=C:\\Dest /SILENT");
  WindowStandIn player(u"--class TKOVA2MainW");
  WindowStandIn converter1(u"--class TKOVAConverterMainForm");
  WindowStandIn converter2(u"--class TKOVAConverterMainForm");
  WindowStandIn other(u"--class TKOVA2MainWindowNot");
  auto recorder = std::make_shared<StatusRecorder>();
  setup->AddListener(recorder);

  TSetupActionCloseApplications action(50ms);
  const auto start = std::chrono::steady_clock::now();
  action.Run();
  // A pass for the first window of each class, one for the second converter, one that finds
  // nothing: each ends with the pause.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);

  EXPECT_EQ(recorder->Texts, std::vector<std::u16string>{u"Closing programs"});
  for (WindowStandIn* program : {&player, &converter1, &converter2})
    EXPECT_EQ(program->CloseRequests(), std::vector<std::string>{"close request 1 accepted"});
  EXPECT_FALSE(other.Ended());
  EXPECT_EQ(platform::FindWindow(u"TKOVAConverterMainForm"), 0u);
  EXPECT_TRUE(Log(MachineLogKind::MessageBox).empty());
  EXPECT_EQ(action.Progress(), 100);
}

TEST_F(CloseApplicationsTest, AWindowThatNeverClosesIsTheUsersChoiceRetryThenCancel) {
  CreateSetup(u"/AUTO=C:\\Dest /SILENT");
  WindowStandIn editor(u"--class TKOVA2EditorForm --ignore-close 100000");
  ::setenv("SETUP_HOST_ANSWERS", "Retry,Cancel", 1);

  TSetupActionCloseApplications action(20ms, 200ms);
  try {
    action.Run();
    FAIL() << "no error";
  } catch (const EInstallerGeneralError& e) {
    EXPECT_NE(e.Message().find(u"\"TKOVA2EditorForm\""), std::u16string::npos);
  }
  EXPECT_FALSE(editor.Ended());
  const auto boxes = Log(MachineLogKind::MessageBox);
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.fields[0], u"Setup");
    EXPECT_NE(box.fields[1].find(u"\"TKOVA2EditorForm\""), std::u16string::npos);
    EXPECT_EQ(box.fields[2], u"Retry,Cancel");
  }
  EXPECT_EQ(boxes[0].fields[4], u"Retry");
  EXPECT_EQ(boxes[1].fields[4], u"Cancel");
}

TEST_F(CloseApplicationsTest, RetryKeepsAskingAWindowThatClosesLate) {
  CreateSetup(u"/AUTO=C:\\Dest /SILENT");
  // At most six requests fit into the first 100 ms of 20 ms passes; the tenth is accepted.
  WindowStandIn library(u"--class TKOVALibMainForm --ignore-close 9");
  ::setenv("SETUP_HOST_ANSWERS", "Retry,Retry,Retry,Retry,Retry,Retry,Retry,Retry,Retry", 1);

  TSetupActionCloseApplications action(20ms, 100ms);
  action.Run();
  const std::vector<std::string> requests = library.CloseRequests();
  ASSERT_EQ(requests.size(), 10u);
  EXPECT_EQ(requests.back(), "close request 10 accepted");
  const auto boxes = Log(MachineLogKind::MessageBox);
  ASSERT_FALSE(boxes.empty());
  for (const auto& box : boxes)
    EXPECT_EQ(box.fields[4], u"Retry");
}
