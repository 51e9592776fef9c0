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
