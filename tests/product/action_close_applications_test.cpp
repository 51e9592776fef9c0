// Closing the product family's running programs, with stand-in windows as the programs:
// windows that close on request, two of one class, and one that never closes.
#include "core/setup_errors.h"
#include "platform/messaging.h"
#include "product/action_close_applications.h"
#include "product/action_test_fixture.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace product_test;
using namespace std::chrono_literals;
#ifndef _WIN32
using platform::host::MachineLogKind;
#endif

namespace {

// A running program's main window: a top-level window of the class on a thread of its own,
// which ignores the first `ignoredCloses` close requests and closes at the next. What it saw
// is read as lines ("close request 2 ignored").
class StandIn {
public:
  StandIn(std::u16string className, int ignoredCloses = 0)
      : className_(std::move(className)), ignoredCloses_(ignoredCloses),
        thread_([this] { Run(); }) {
    std::unique_lock lock(lock_);
    changed_.wait(lock, [this] { return started_; });
    EXPECT_NE(window_, 0u) << "no window";
  }
  ~StandIn() { Stop(); }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  // The next line, waiting up to ten seconds for it; "" when none came.
  std::string ReadLine() {
    std::unique_lock lock(lock_);
    if (!changed_.wait_for(lock, 10s, [this] { return !lines_.empty(); }))
      return "";
    std::string line = lines_.front();
    lines_.pop_front();
    return line;
  }
  // The close requests it saw, once its window is gone.
  std::vector<std::string> CloseRequests() {
    platform::Waitable* objects[] = {&thread_};
    EXPECT_EQ(platform::WaitForObjects(objects, 10000), platform::WaitObject0)
        << "the window is still open";
    std::lock_guard lock(lock_);
    return {lines_.begin(), lines_.end()};
  }
  // Ends the program, its window still open or not.
  void Stop() {
    if (window_)
      platform::PostMessage(window_, StopMessage(), 0, 0);
    thread_.Join();
  }

private:
  static uint32_t StopMessage() {
    static const uint32_t message = platform::RegisterWindowMessage(u"KOVA test stand-in stop");
    return message;
  }

  void Run() {
    int requests = 0;
    const platform::WindowHandle window =
        platform::CreateWindow(className_, platform::WindowKind::TopLevel,
                               [&](platform::WindowHandle self, uint32_t message,
                                   platform::WParam w, platform::LParam l) -> platform::LResult {
                                 if (message == platform::WmClose) {
                                   const bool accepted = ++requests > ignoredCloses_;
                                   Say("close request " + std::to_string(requests) +
                                       (accepted ? " accepted" : " ignored"));
                                   if (!accepted)
                                     return 0;
                                 } else if (message != StopMessage()) {
                                   return platform::DefWindowProc(self, message, w, l);
                                 }
                                 platform::DestroyWindow(self);
                                 platform::PostQuitMessage(0);
                                 return 0;
                               });
    {
      std::lock_guard lock(lock_);
      window_ = window;
      started_ = true;
    }
    changed_.notify_all();
    if (!window)
      return;
    platform::Message message;
    while (platform::GetMessage(message))
      platform::DispatchMessage(message);
  }

  void Say(std::string line) {
    {
      std::lock_guard lock(lock_);
      lines_.push_back(std::move(line));
    }
    changed_.notify_all();
  }

  const std::u16string className_;
  const int ignoredCloses_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool started_ = false;
  platform::WindowHandle window_ = 0;
  std::deque<std::string> lines_;
  platform::Thread thread_; // last: its function uses the members above
};

class CloseApplicationsTest : public ProductActionTest {};

} // namespace

TEST_F(CloseApplicationsTest, AsksOneWindowPerClassAndPassUntilNoneIsLeft) {
  CreateSetup(u"/AUTO=C:\\Dest /SILENT");
  StandIn player(u"TKOVA2MainW"), converter1(u"TKOVAConverterMainForm"),
      converter2(u"TKOVAConverterMainForm"), other(u"TKOVA2MainWindow2");
  auto recorder = std::make_shared<StatusRecorder>();
  setup->AddListener(recorder);

  TSetupActionCloseApplications action(50ms);
  const auto start = std::chrono::steady_clock::now();
  action.Run();
  // A pass for the first window of each class, one for the second converter, one that finds
  // nothing: each ends with the pause.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);

  EXPECT_EQ(recorder->Texts, std::vector<std::u16string>{u"Closing programs"});
  for (StandIn* program : {&player, &converter1, &converter2})
    EXPECT_EQ(program->CloseRequests(), std::vector<std::string>{"close request 1 accepted"});
  EXPECT_EQ(platform::FindWindow(u"TKOVAConverterMainForm"), 0u);
  // Only the listed classes are asked.
  EXPECT_NE(platform::FindWindow(u"TKOVA2MainWindow2"), 0u);
#ifndef _WIN32
  // No question asked: the emulation's box log.
  EXPECT_TRUE(MachineLog(MachineLogKind::MessageBox).empty());
#endif
  EXPECT_EQ(action.Progress(), 100);
}

#ifndef _WIN32
// Host only: the answers are scripted on the emulated machine; under Wine a box gets its
// default button, Retry, for as long as the window stays.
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
    StandIn editor(u"TKOVA2EditorForm", 100000);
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
#endif

TEST_F(CloseApplicationsTest, RetryKeepsAskingAWindowThatClosesLate) {
  CreateSetup(u"/AUTO=C:\\Dest /SILENT");
  // At most six requests fit into the first 100 ms of 20 ms passes; the tenth is accepted.
  StandIn library(u"TKOVALibMainForm", 9);
#ifndef _WIN32
  // Cancel only after more boxes than the window's requests could need. Under Wine every box
  // gets its default button, Retry.
  ::setenv("SETUP_HOST_ANSWERS", "Retry,Retry,Retry,Retry,Retry,Retry,Retry,Retry,Retry,Cancel", 1);
#endif

  TSetupActionCloseApplications action(20ms, 100ms);
  action.Run();
  const std::vector<std::string> requests = library.CloseRequests();
  ASSERT_EQ(requests.size(), 10u);
  EXPECT_EQ(requests.back(), "close request 10 accepted");
#ifndef _WIN32
  const auto boxes = MachineLog(MachineLogKind::MessageBox);
  ASSERT_FALSE(boxes.empty());
  for (const auto& box : boxes)
    EXPECT_EQ(box.fields[4], u"Retry");
#endif
}

TEST_F(CloseApplicationsTest, ACancelledRunEndsThePauseAtOnce) {
  CreateSetup(u"/AUTO=C:\\Dest /SILENT");
  auto recorder = std::make_shared<StatusRecorder>();
  setup->AddListener(recorder);
  StandIn editor(u"TKOVA2EditorForm", 100000);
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
  EXPECT_EQ(editor.ReadLine(), "close request 1 ignored");

  action.Terminate();
  // Well within the pause of 30 seconds; should it fail, the program goes, so that the
  // worker ends after one more pause.
  if (platform::MsgWaitForObjects(objects, 15000) != platform::WaitObject0) {
    ADD_FAILURE() << "the pause went on";
    editor.Stop();
  }
  worker.Join();
  EXPECT_FALSE(failed);
}
