// Closing the product family's running programs, with `setup-host window` stand-ins as the
// programs: windows that close on request, two of one class, and one that never closes.
#include "core/setup_errors.h"
#include "platform/messaging.h"
#include "product/action_close_applications.h"
#include "product/action_test_fixture.h"
#include "support/child_process.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace product_test;
using namespace std::chrono_literals;
using platform::host::MachineLogKind;

namespace {

// A running program: setup-host window with the arguments, once its window exists.
std::unique_ptr<ChildProcess> StandIn(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "window");
  auto program = std::make_unique<ChildProcess>("setup-host", arguments);
  EXPECT_EQ(program->ReadLine().rfind("window ", 0), 0u);
  return program;
}

// The close requests the program saw, once it has ended.
std::vector<std::string> CloseRequests(ChildProcess& program) {
  EXPECT_EQ(program.Wait(), 0);
  std::vector<std::string> lines;
  for (std::string line = program.ReadLine(); !line.empty(); line = program.ReadLine())
    lines.push_back(line);
  return lines;
}

class CloseApplicationsTest : public ProductActionTest {};

} // namespace

TEST_F(CloseApplicationsTest, AsksOneWindowPerClassAndPassUntilNoneIsLeft) {
  CreateSetup(u"/AUTO=C:\\Dest /SILENT");
  auto player = StandIn({"--class", "TKOVA2MainW"});
  auto converter1 = StandIn({"--class", "TKOVAConverterMainForm"});
  auto converter2 = StandIn({"--class", "TKOVAConverterMainForm"});
  auto other = StandIn({"--class", "TKOVA2MainWindow2"});
  auto recorder = std::make_shared<StatusRecorder>();
  setup->AddListener(recorder);

  TSetupActionCloseApplications action(50ms);
  const auto start = std::chrono::steady_clock::now();
  action.Run();
  // A pass for the first window of each class, one for the second converter, one that finds
  // nothing: each ends with the pause.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);

  EXPECT_EQ(recorder->Texts, std::vector<std::u16string>{u"Closing programs"});
  for (ChildProcess* program : {player.get(), converter1.get(), converter2.get()})
    EXPECT_EQ(CloseRequests(*program), std::vector<std::string>{"close request 1 accepted"});
  EXPECT_EQ(platform::FindWindow(u"TKOVAConverterMainForm"), 0u);
  // Only the listed classes are asked.
  EXPECT_NE(platform::FindWindow(u"TKOVA2MainWindow2"), 0u);
  EXPECT_TRUE(MachineLog(MachineLogKind::MessageBox).empty());
  EXPECT_EQ(action.Progress(), 100);
}

TEST_F(CloseApplicationsTest, AWindowThatNeverClosesIsTheUsersChoiceRetryThenCancel) {
  // The question and the error come from the language file, or in English from older files
  // that lack their keys.
  struct Case {
    std::string strings;
    std::u16string question, error;
  } cases[] = {
      {"",
       u"A running program of Demo does not close: its window of class \"TKOVA2EditorForm\" is "
       u"still open after 0 seconds.\r\n\r\nClose the program and click Retry, or click Cancel "
       u"to stop Setup.",
       u"Setup was cancelled because a running program of Demo (window class "
       u"\"TKOVA2EditorForm\") did not close."},
      {"[Common]\r\nQM3=$NAME: %s, %s s\\nRetry?\r\nE5=$NAME: %s stays\r\n",
       u"Demo: TKOVA2EditorForm, 0 s\r\nRetry?", u"Demo: TKOVA2EditorForm stays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strings);
    setup.reset();
    machine.reset();
    machine = std::make_unique<TempMachine>();
    Create(u"/AUTO=C:\\Dest /SILENT",
           {{u"Install.xml", Script()}, {u"English.lng", EnglishStrings() + c.strings}});
    setup->Resources().InitializeLanguages();
    auto editor = StandIn({"--class", "TKOVA2EditorForm", "--ignore-close", "100000"});
    ::setenv("SETUP_HOST_ANSWERS", "Retry,Cancel", 1);

    TSetupActionCloseApplications action(20ms, 200ms);
    try {
      action.Run();
      FAIL() << "no error";
    } catch (const EInstallerGeneralError& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
    EXPECT_NE(platform::FindWindow(u"TKOVA2EditorForm"), 0u);
    const auto boxes = MachineLog(MachineLogKind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
      EXPECT_EQ(box.fields[0], u"Setup");
      EXPECT_EQ(box.fields[1], c.question);
      EXPECT_EQ(box.fields[2], u"Retry,Cancel");
    }
    EXPECT_EQ(boxes[0].fields[4], u"Retry");
    EXPECT_EQ(boxes[1].fields[4], u"Cancel");
  }
}

TEST_F(CloseApplicationsTest, RetryKeepsAskingAWindowThatClosesLate) {
  CreateSetup(u"/AUTO=C:\\Dest /SILENT");
  // At most six requests fit into the first 100 ms of 20 ms passes; the tenth is accepted.
  auto library = StandIn({"--class", "TKOVALibMainForm", "--ignore-close", "9"});
  // Cancel only after more boxes than the window's requests could need.
  ::setenv("SETUP_HOST_ANSWERS", "Retry,Retry,Retry,Retry,Retry,Retry,Retry,Retry,Retry,Cancel", 1);

  TSetupActionCloseApplications action(20ms, 100ms);
  action.Run();
  const std::vector<std::string> requests = CloseRequests(*library);
  ASSERT_EQ(requests.size(), 10u);
  EXPECT_EQ(requests.back(), "close request 10 accepted");
  const auto boxes = MachineLog(MachineLogKind::MessageBox);
  ASSERT_FALSE(boxes.empty());
  for (const auto& box : boxes)
    EXPECT_EQ(box.fields[4], u"Retry");
}

TEST_F(CloseApplicationsTest, ACancelledRunEndsThePauseAtOnce) {
  CreateSetup(u"/AUTO=C:\\Dest /SILENT");
  auto recorder = std::make_shared<StatusRecorder>();
  setup->AddListener(recorder);
  auto editor = StandIn({"--class", "TKOVA2EditorForm", "--ignore-close", "100000"});
  TSetupActionCloseApplications action(30s, std::chrono::minutes(10));
  bool failed = false;
  platform::Thread worker([&] {
    try {
      action.Execute();
    } catch (...) {
      failed = true;
    }
  });
  platform::Waitable* objects[] = {&worker};
  // The status text is a send to this thread: deliver it before waiting for the program.
  while (recorder->Texts.empty())
    platform::MsgWaitForObjects(objects, 20);
  EXPECT_EQ(editor->ReadLine(), "close request 1 ignored");

  action.Terminate();
  // Well within the pause of 30 seconds; should it fail, the program goes, so that the
  // worker ends after one more pause.
  if (platform::MsgWaitForObjects(objects, 15000) != platform::WaitObject0) {
    ADD_FAILURE() << "the pause went on";
    editor->Stop();
  }
  worker.Join();
  EXPECT_FALSE(failed);
}
