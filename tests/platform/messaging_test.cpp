#include "machine_fixture.h"
#include "platform/errors.h"
#include "platform/messaging.h"
#include "platform/process.h"
#include "platform/text.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace platform;

namespace {

constexpr uint32_t WmCallBack = WmUser + 1; // wParam: a window to send WmAnswer to
constexpr uint32_t WmAnswer = WmUser + 2;

LResult HashBytes(const void* data, uint32_t size) {
  uint64_t hash = 1469598103934665603ull;
  for (uint32_t i = 0; i < size; ++i)
    hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
  return static_cast<LResult>(hash & 0x7FFFFFFF);
}

// Another program's top-level window: answers copy data with the hash of its bytes, a
// registered message with wParam + lParam, WmCallBack by sending WmAnswer back; ends on close.
int WindowRole(const std::vector<std::string>& args) {
  uint32_t registered = RegisterWindowMessage(u"KovaTestMessage");
  WindowHandle window = CreateWindow(
      Utf8ToUtf16(args.at(0)), WindowKind::TopLevel,
      [&](WindowHandle self, uint32_t message, WParam wParam, LParam lParam) -> LResult {
        if (message == WmCopyData) {
          auto* data = reinterpret_cast<const CopyDataStruct*>(lParam);
          return static_cast<LResult>(data->dwData) * 1000000 +
                 HashBytes(data->lpData, data->cbData) % 1000000;
        }
        if (message == registered)
          return static_cast<LResult>(wParam) + lParam;
        if (message == WmCallBack)
          return SendMessage(static_cast<WindowHandle>(wParam), WmAnswer, 0, 0) + 1;
        if (message == WmDestroy)
          PostQuitMessage(0);
        return DefWindowProc(self, message, wParam, lParam);
      });
  if (!window)
    return 2;
  if (args.size() > 1 && args[1] == "crash")
    _exit(3); // leaves its window entry behind, as a killed program does
  Message message;
  while (GetMessage(message))
    DispatchMessage(message);
  return 0;
}

const bool windowRole = RunChildRoleIfAsked("window", WindowRole);

// An elevated copy asking its parent's window (the handle as a decimal argument) to open a
// file, tagged with the registered token; exits with the window procedure's answer.
int SpawnClientRole(const std::vector<std::string>& args) {
  uint32_t token = RegisterWindowMessage(u"SpawnToken");
  std::u16string file = u"C:\\Program Files\\KOVA\\KOVA.exe";
  CopyDataStruct request{token, static_cast<uint32_t>(file.size() * 2), file.data()};
  auto window = static_cast<WindowHandle>(std::stoull(args.at(0)));
  return static_cast<int>(SendMessage(window, WmCopyData, 0, reinterpret_cast<LParam>(&request)));
}

const bool spawnClientRole = RunChildRoleIfAsked("spawn-client", SpawnClientRole);

WindowHandle WaitForWindow(std::u16string_view className) {
  for (int i = 0; i < 500; ++i) {
    if (WindowHandle window = FindWindow(className))
      return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

class Messaging : public MachineTest {};

} // namespace

TEST_F(Messaging, SameThreadSendCallsTheProcedureAndDefaultCloseDestroys) {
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
TEST_F(Messaging, WorkerSendsAndSynchronisedCallsRunOnTheMainThreadDuringItsWait) {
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

TEST_F(Messaging, MessageLoopDispatchesPostedMessagesUntilQuit) {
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

TEST_F(Messaging, DestroyOnlyByOwnerAndWindowsDieWithTheirThread) {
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
  EXPECT_EQ(GetWindowThreadProcessId(mine, &pid), static_cast<uint32_t>(::gettid()));
  EXPECT_EQ(pid, GetCurrentProcessId());
  EXPECT_TRUE(DestroyWindow(mine));
}

TEST_F(Messaging, WaitsTimeOutAndEventsWake) {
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

TEST_F(Messaging, RegisteredMessagesAreSharedByNameIgnoringCase) {
  uint32_t token = RegisterWindowMessage(u"SpawnToken");
  EXPECT_GE(token, static_cast<uint32_t>(WmRegisteredFirst));
  EXPECT_EQ(RegisterWindowMessage(u"SPAWNTOKEN"), token);
  EXPECT_NE(RegisterWindowMessage(u"Other"), token);
  EXPECT_EQ(RegisterWindowMessage(u""), 0u);
}

// Another process's window: copy data, a registered message, a send back into this process
// while it waits, the owner's image path, and WM_CLOSE ending the program.
TEST_F(Messaging, AcrossProcesses) {
  int answers = 0;
  WindowHandle mine =
      CreateWindow(u"TTestSide", WindowKind::MessageOnly,
                   [&](WindowHandle self, uint32_t m, WParam w, LParam l) {
                     return m == WmAnswer ? LResult(41 + answers++) : DefWindowProc(self, m, w, l);
                   });
  auto child = CreateProcess(ChildCommandLine(u"window TKOVA2MainW"));
  ASSERT_TRUE(child) << GetLastError();
  WindowHandle window = WaitForWindow(u"TKOVA2MainW");
  ASSERT_NE(window, 0u);
  uint32_t pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(window, &pid), 0u);
  EXPECT_EQ(pid, child->Id());
  std::u16string image;
  ASSERT_TRUE(QueryProcessImageName(pid, image));
  EXPECT_EQ(image.substr(0, 3), u"Z:\\");

  std::u16string payload = u"C:\\Program Files\\KOVA\\KOVA.exe";
  CopyDataStruct data{7, static_cast<uint32_t>(payload.size() * 2), payload.data()};
  EXPECT_EQ(SendMessage(window, WmCopyData, mine, reinterpret_cast<LParam>(&data)),
            7 * 1000000 + HashBytes(payload.data(), data.cbData) % 1000000);
  EXPECT_EQ(SendMessage(window, RegisterWindowMessage(u"KovaTestMessage"), 40, 2), 42);
  EXPECT_EQ(SendMessage(window, WmCallBack, mine, 0), 42);

  EXPECT_EQ(SendMessage(window, WmClose, 0, 0), 0);
  Waitable* objects[] = {child.get()};
  ASSERT_EQ(MsgWaitForObjects(objects, 10000), WaitObject0);
  uint32_t code = 1;
  EXPECT_TRUE(child->GetExitCode(code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(FindWindow(u"TKOVA2MainW"), 0u);
  EXPECT_EQ(SendMessage(window, WmUser, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ErrorInvalidWindowHandle);
  DestroyWindow(mine);
}

// The parent waits for its child with a wait that delivers sent messages, so that the child's
// request reaches the parent's message-only window while the parent waits.
TEST_F(Messaging, ChildSendsToItsWaitingParent) {
  uint32_t token = RegisterWindowMessage(u"SpawnToken");
  std::u16string requested;
  WindowHandle service = CreateWindow(
      u"TSetupSpawnService", WindowKind::MessageOnly,
      [&](WindowHandle self, uint32_t m, WParam w, LParam l) -> LResult {
        auto* data = reinterpret_cast<const CopyDataStruct*>(l);
        if (m == WmCopyData && data && data->dwData == token) {
          requested.assign(static_cast<const char16_t*>(data->lpData), data->cbData / 2);
          return 9;
        }
        return DefWindowProc(self, m, w, l);
      });
  ASSERT_NE(service, 0u);
  auto child =
      CreateProcess(ChildCommandLine(u"spawn-client " + Utf8ToUtf16(std::to_string(service))));
  ASSERT_TRUE(child);
  Waitable* objects[] = {child.get()};
  ASSERT_EQ(MsgWaitForObjects(objects, 10000), WaitObject0);
  uint32_t code = 0;
  child->GetExitCode(code);
  EXPECT_EQ(code, 9u);
  EXPECT_EQ(requested, u"C:\\Program Files\\KOVA\\KOVA.exe");
  DestroyWindow(service);
}

TEST_F(Messaging, WindowOfAnEndedProcessIsNeverFoundAndItsEntryIsRemoved) {
  auto child = CreateProcess(ChildCommandLine(u"window TKOVALibMainForm crash"));
  ASSERT_TRUE(child);
  Waitable* objects[] = {child.get()};
  ASSERT_EQ(WaitForObjects(objects, 10000), WaitObject0);
  auto windows = std::filesystem::path(Root()) / "run" / "windows";
  ASSERT_FALSE(std::filesystem::is_empty(windows)) << "the crashed program left its entry";
  EXPECT_EQ(FindWindow(u"TKOVALibMainForm"), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(windows));
}
