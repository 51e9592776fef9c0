// Windows and messages within one process, alike on every backend: sends on the owner's
// thread, a worker's sends and synchronised calls during the main thread's wait, the message
// loop, window ownership and the class search, waits and events, registered messages.
#include "contract_fixture.h"
#include "platform/errors.h"
#include "platform/messaging.h"
#include "platform/process.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace platform;

namespace {

class MessagingContract : public ::testing::Test {
protected:
  ContractSystem system_;
};

} // namespace

TEST_F(MessagingContract, SameThreadSendCallsTheProcedureAndDefaultCloseDestroys) {
  int calls = 0;
  WindowHandle window = CreateWindow(
      u"TTest", WindowKind::MessageOnly, [&](WindowHandle self, uint32_t m, WParam w, LParam l) {
        ++calls;
        return m == WmUser ? static_cast<LResult>(w) * 2 + l : DefWindowProc(self, m, w, l);
      });
  ASSERT_NE(window, 0u);
  EXPECT_EQ(SendMessage(window, WmUser, 20, 2), 42);
  EXPECT_EQ(FindWindow(u"TTest"), 0u) << "message-only windows are not found";
  SendMessage(window, WmClose, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(calls, 3); // WM_USER, WM_CLOSE, WM_DESTROY
  EXPECT_EQ(SendMessage(window, WmUser, 1, 1), 0);
  EXPECT_EQ(GetLastError(), ErrorInvalidWindowHandle);
}

// The worker's notifications reach the main thread's window while the main thread waits for
// the worker; each send returns only after the procedure ran, in order.
TEST_F(MessagingContract, WorkerSendsAndSynchronisedCallsRunOnTheMainThreadDuringItsWait) {
  std::vector<int> seen;
  std::u16string text;
  auto mainThread = std::this_thread::get_id();
  WindowHandle window = CreateWindow(
      u"TSetup", WindowKind::MessageOnly, [&](WindowHandle self, uint32_t m, WParam w, LParam l) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        if (m == WmUser) {
          seen.push_back(static_cast<int>(w));
          return static_cast<LResult>(seen.size());
        }
        if (m == WmCopyData && w == self) {
          auto* data = reinterpret_cast<const CopyDataStruct*>(l);
          text.assign(static_cast<const char16_t*>(data->lpData), data->cbData / 2);
          return LResult(1);
        }
        return DefWindowProc(self, m, w, l);
      });
  ASSERT_NE(window, 0u);
  std::atomic<int> failures = 0;
  bool ranOnMain = false;
  Thread worker([&] {
    for (int i = 0; i < 100; ++i)
      if (SendMessage(window, WmUser, static_cast<WParam>(i), 0) != i + 1)
        ++failures;
    std::u16string status = u"Extracting…";
    CopyDataStruct data{4, static_cast<uint32_t>(status.size() * 2), status.data()};
    SendMessage(window, WmCopyData, window, reinterpret_cast<LParam>(&data));
    status = u"overwritten after the send"; // the receiver had its own copy
    Synchronize([&] { ranOnMain = std::this_thread::get_id() == mainThread; });
    try {
      Synchronize([] { throw std::runtime_error("question failed"); });
      ++failures;
    } catch (const std::runtime_error& e) {
      if (std::string(e.what()) != "question failed")
        ++failures;
    }
  });
  Waitable* objects[] = {&worker};
  EXPECT_EQ(MsgWaitForObjects(objects, 20000), WaitObject0);
  EXPECT_EQ(failures, 0);
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(seen[i], i);
  EXPECT_EQ(text, u"Extracting…");
  EXPECT_TRUE(ranOnMain);
  DestroyWindow(window);
}

TEST_F(MessagingContract, MessageLoopDispatchesPostedMessagesUntilQuit) {
  std::vector<uint32_t> order;
  WindowHandle window = CreateWindow(u"TLoop", WindowKind::MessageOnly,
                                     [&](WindowHandle self, uint32_t m, WParam w, LParam l) {
                                       order.push_back(m);
                                       if (m == WmUser + 2)
                                         PostQuitMessage(7);
                                       return DefWindowProc(self, m, w, l);
                                     });
  std::thread poster([&] {
    PostMessage(window, WmUser, 0, 0);
    PostMessage(window, WmUser + 1, 0, 0);
    PostMessage(window, WmUser + 2, 0, 0);
  });
  Message message;
  while (GetMessage(message))
    DispatchMessage(message);
  poster.join();
  EXPECT_EQ(message.message, static_cast<uint32_t>(WmQuit));
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_EQ(order, (std::vector<uint32_t>{WmUser, WmUser + 1, WmUser + 2}));
  EXPECT_FALSE(PostMessage(window, WmCopyData, 0, 0));
  EXPECT_EQ(GetLastError(), ErrorMessageSyncOnly);
  DestroyWindow(window);
}

TEST_F(MessagingContract, DestroyOnlyByOwnerAndWindowsDieWithTheirThread) {
  WindowHandle window = 0;
  std::thread owner([&] { window = CreateWindow(u"TOwned", WindowKind::TopLevel, {}); });
  owner.join();
  EXPECT_FALSE(IsWindow(window)) << "a thread's windows end with it";
  EXPECT_EQ(FindWindow(u"TOwned"), 0u);

  WindowHandle mine = CreateWindow(u"TMine", WindowKind::TopLevel, {});
  std::thread other([&] { EXPECT_FALSE(DestroyWindow(mine)); });
  other.join();
  EXPECT_EQ(FindWindow(u"TMine"), mine);
  EXPECT_EQ(FindWindow(u"tMINE"), mine) << "class names ignore case, as on Windows";
  EXPECT_EQ(FindWindow(u"TMin"), 0u);
  uint32_t pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(mine, &pid), 0u);
  EXPECT_EQ(pid, GetCurrentProcessId());
  EXPECT_TRUE(DestroyWindow(mine));
}

TEST_F(MessagingContract, WaitsTimeOutAndEventsWake) {
  Event manual(true), automatic(false);
  Waitable* objects[] = {&manual, &automatic};
  EXPECT_EQ(MsgWaitForObjects(objects, 20), WaitTimeout);
  automatic.Set();
  EXPECT_EQ(WaitForObjects(objects, 1000), 1u);
  EXPECT_EQ(WaitForObjects(objects, 0), WaitTimeout) << "an auto-reset event is consumed";
  manual.Set();
  EXPECT_EQ(WaitForObjects(objects, 0), 0u);
  EXPECT_EQ(WaitForObjects(objects, 0), 0u) << "a manual-reset event stays set";
  manual.Reset();
  EXPECT_EQ(WaitForObjects(objects, 0), WaitTimeout);
}

TEST_F(MessagingContract, RegisteredMessagesAreSharedByNameIgnoringCase) {
  uint32_t token = RegisterWindowMessage(u"SpawnToken");
  EXPECT_GE(token, static_cast<uint32_t>(WmRegisteredFirst));
  EXPECT_EQ(RegisterWindowMessage(u"SPAWNTOKEN"), token);
  EXPECT_NE(RegisterWindowMessage(u"Other"), token);
  EXPECT_EQ(RegisterWindowMessage(u""), 0u);
}

// Another process's window: copy data, a registered message, a send back into this process
