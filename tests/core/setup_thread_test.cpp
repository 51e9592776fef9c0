// The worker against a host that sends every notification to a window of the main thread, as
// the setup object does; the test thread is the process's main thread. Run under
// ThreadSanitizer too.
#include "core/setup_errors.h"
#include "core/setup_thread.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

enum : int32_t { NotifyFinished = 1, NotifyProgress = 2, NotifyProgressChanged = 6 };

struct Notification {
  int32_t code;
  intptr_t param;
};

// What the actions of a test did, seen from the worker.
struct Journal {
  std::vector<std::string> ran;
  std::vector<std::string> terminated;
};

class TTestAction : public TSetupAction {
public:
  static inline Journal* journal = nullptr;
  static inline int steps = 0;

  explicit TTestAction(std::string name, bool fail = false) : name_(std::move(name)), fail_(fail) {}
  void Execute() override {
    for (int i = 1; i <= steps; ++i)
      SetProgress(i * 100 / steps);
    if (fail_)
      throw EInstallerInstallError(u"second failed");
    journal->ran.push_back(name_);
  }
  void Terminate() override { journal->terminated.push_back(name_); }

private:
  std::string name_;
  bool fail_;
};

struct TFirst : TTestAction {
  TFirst() : TTestAction("first") {}
};
struct TSecond : TTestAction {
  TSecond() : TTestAction("second") {}
};
struct TFailing : TTestAction {
  TFailing() : TTestAction("failing", true) {}
};
struct TThird : TTestAction {
  TThird() : TTestAction("third") {}
};
// Stops the run as the user chose to.
struct TCancelling : TSetupAction {
  void Execute() override { throw EInstallerCancelledError(u"stopped by the user"); }
};

class TWindowHost : public TSetupThreadHost {
public:
  explicit TWindowHost(std::vector<TSetupActionClass> classes) : classes_(std::move(classes)) {
    window_ = platform::CreateWindow(u"TSetupThreadTest", platform::WindowKind::MessageOnly,
                                     [this](platform::WindowHandle, uint32_t message,
                                            platform::WParam wParam,
                                            platform::LParam lParam) -> platform::LResult {
                                       if (message != platform::WmUser)
                                         return 0;
                                       EXPECT_TRUE(platform::IsMainThread());
                                       received.push_back({static_cast<int32_t>(wParam), lParam});
                                       if (OnNotify)
                                         OnNotify(received.back());
                                       return 0;
                                     });
  }
  ~TWindowHost() override { platform::DestroyWindow(window_); }

  void PopulateActions(const TSetupActionClassProc& proc) override {
    for (const TSetupActionClass& actionClass : classes_)
      proc(actionClass);
  }
  void Notify(int32_t code, intptr_t param) override {
    platform::SendMessage(window_, platform::WmUser, static_cast<platform::WParam>(code), param);
  }
  void AddError(const std::u16string& text) override {
    EXPECT_FALSE(platform::IsMainThread());
    errors.push_back(text);
  }
  void RecordCancelled() override { cancelled = true; }

  std::vector<Notification> received; // main thread only
  std::vector<std::u16string> errors; // worker only, read after it ended
  bool cancelled = false;             // worker only, read after it ended
  std::function<void(const Notification&)> OnNotify;

private:
  std::vector<TSetupActionClass> classes_;
  platform::WindowHandle window_ = 0;
};

class SetupThreadTest : public ::testing::Test {
protected:
  void SetUp() override {
    TTestAction::journal = &journal;
    TTestAction::steps = 4;
  }
  Journal journal;
};

const Notification& Last(const TWindowHost& host) {
  return host.received.back();
}

} // namespace

TEST_F(SetupThreadTest, RunsEveryActionAndReportsProgressBeforeFinishing) {
  TTestAction::steps = 100;
  TWindowHost host({{u"TFirst", NewSetupAction<TFirst>}, {u"TSecond", NewSetupAction<TSecond>}});
  TSetupThread thread(host);
  thread.Resume();
  thread.WaitFor();

  EXPECT_EQ(journal.ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(host.errors.empty());
  ASSERT_FALSE(host.received.empty());
  EXPECT_EQ(Last(host).code, NotifyFinished);
  EXPECT_EQ(Last(host).param, 0);

  // Every progress report is followed by its change notice; the overall half never goes back,
  // and while the second action runs it counts the first one's 100.
  int32_t lastOverall = 0;
  int reports = 0;
  for (size_t i = 0; i + 1 < host.received.size(); ++i) {
    const Notification& n = host.received[i];
    if (n.code != NotifyProgress)
      continue;
    ++reports;
    ASSERT_EQ(host.received[i + 1].code, NotifyProgressChanged);
    const int32_t overall = static_cast<int32_t>(n.param >> 16);
    const int32_t current = static_cast<int32_t>(n.param & 0xFFFF);
    EXPECT_GE(overall, lastOverall);
    EXPECT_LE(current, 100);
    lastOverall = overall;
    if (reports > 101) { // after the first action's becoming current and its 100 steps
      EXPECT_GE(overall, 50);
    }
  }
  // Each action: once when it becomes current, once per percent.
  EXPECT_EQ(reports, 2 * (1 + 100));
  EXPECT_EQ(lastOverall, 100);
}

TEST_F(SetupThreadTest, TheFirstFailureEndsTheRunWithItsMessage) {
  TWindowHost host({{u"TFirst", NewSetupAction<TFirst>},
                    {u"TFailing", NewSetupAction<TFailing>},
                    {u"TThird", NewSetupAction<TThird>}});
  TSetupThread thread(host);
  thread.Resume();
  thread.WaitFor();

  EXPECT_EQ(journal.ran, (std::vector<std::string>{"first"}));
  EXPECT_EQ(host.errors, (std::vector<std::u16string>{u"second failed"}));
  EXPECT_EQ(Last(host).code, NotifyFinished);
  EXPECT_EQ(Last(host).param, 0);
  EXPECT_FALSE(host.cancelled);
}

// The user's choice to stop is an error of the run too, and one the host can tell apart.
TEST_F(SetupThreadTest, AnActionStoppedByTheUserEndsTheRunAsCancelled) {
  TWindowHost host({{u"TFirst", NewSetupAction<TFirst>},
                    {u"TCancelling", NewSetupAction<TCancelling>},
                    {u"TThird", NewSetupAction<TThird>}});
  TSetupThread thread(host);
  thread.Resume();
  thread.WaitFor();
  EXPECT_EQ(journal.ran, (std::vector<std::string>{"first"}));
  EXPECT_EQ(host.errors, (std::vector<std::u16string>{u"stopped by the user"}));
  EXPECT_TRUE(host.cancelled);
}

TEST_F(SetupThreadTest, CancelDuringAnActionLetsItFinishAndStartsNoOther) {
  TWindowHost host({{u"TFirst", NewSetupAction<TFirst>},
                    {u"TSecond", NewSetupAction<TSecond>},
                    {u"TThird", NewSetupAction<TThird>}});
  TSetupThread thread(host);
  // The second action's first report of its own progress comes while it runs; the wizard
  // cancels from inside a notification like this one.
  int secondSeen = 0;
  host.OnNotify = [&](const Notification& n) {
    if (n.code == NotifyProgress && (n.param >> 16) >= 33 && (n.param & 0xFFFF) == 25 &&
        ++secondSeen == 1) {
      thread.Terminate();
      thread.Terminate(); // a second request changes nothing
    }
  };
  thread.Resume();
  thread.WaitFor();

  EXPECT_EQ(journal.ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(journal.terminated, (std::vector<std::string>{"second"}));
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(Last(host).code, NotifyFinished);
  EXPECT_EQ(Last(host).param, 1);
}

TEST_F(SetupThreadTest, CancelBeforeTheFirstActionRunsNothing) {
  TWindowHost host({{u"TFirst", NewSetupAction<TFirst>}, {u"TSecond", NewSetupAction<TSecond>}});
  TSetupThread thread(host);
  thread.Terminate();
  thread.WaitFor();

  EXPECT_TRUE(journal.ran.empty());
  ASSERT_EQ(host.received.size(), 1u);
  EXPECT_EQ(Last(host).code, NotifyFinished);
  EXPECT_EQ(Last(host).param, 1);
}

TEST_F(SetupThreadTest, AnEmptyRunFinishesAtOnce) {
  TWindowHost host({});
  TSetupThread thread(host);
  thread.Resume();
  thread.WaitFor();
  ASSERT_EQ(host.received.size(), 1u);
  EXPECT_EQ(Last(host).code, NotifyFinished);
  EXPECT_EQ(Last(host).param, 0);
}

TEST_F(SetupThreadTest, FreeingARunningWorkerDeliversItsSendsAndWaits) {
  TTestAction::steps = 100;
  TWindowHost host({{u"TFirst", NewSetupAction<TFirst>},
                    {u"TSecond", NewSetupAction<TSecond>},
                    {u"TThird", NewSetupAction<TThird>}});
  {
    TSetupThread thread(host);
    thread.Resume();
  } // the worker is blocked in a send to this thread while the destructor waits
  EXPECT_LE(journal.ran.size(), 1u); // at most the action that had started
  EXPECT_EQ(Last(host).code, NotifyFinished);
  EXPECT_EQ(Last(host).param, 1);
}
