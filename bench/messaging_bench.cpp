// Sent messages: how long one SendMessage takes within a thread, to another thread's window
// (a worker's notification to the main thread) and to another process's window (closing a
// running program, the spawn service's requests).
#include "platform/messaging.h"
#include "platform/process.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

WindowProc Answer() {
  return [](WindowHandle, uint32_t message, WParam wParam, LParam) -> LResult {
    if (message == WmClose)
      PostQuitMessage(0);
    return static_cast<LResult>(wParam) + 1;
  };
}

// Started again with KOVA_BENCH_WINDOW set, this program is the other process's window.
const bool windowProcess = [] {
  if (!std::getenv("KOVA_BENCH_WINDOW"))
    return false;
  CreateWindow(u"TBenchWindow", WindowKind::TopLevel, Answer());
  Message message;
  while (GetMessage(message))
    DispatchMessage(message);
  std::exit(0);
}();

// A machine of its own for the run, removed at the end. (Defined after windowProcess: the
// window process keeps the machine it inherits.)
struct BenchMachine {
  std::string root;
  BenchMachine() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kova-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) {
      root = pattern;
      ::setenv("SETUP_HOST_ROOT", root.c_str(), 1);
    }
  }
  ~BenchMachine() {
    std::error_code ignored;
    if (!root.empty())
      std::filesystem::remove_all(root, ignored);
  }
} machine;

void BM_SendSameThread(benchmark::State& state) {
  WindowHandle window = CreateWindow(u"TBench", WindowKind::MessageOnly, Answer());
  for (auto _ : state)
    benchmark::DoNotOptimize(SendMessage(window, WmUser, 1, 0));
  DestroyWindow(window);
}
BENCHMARK(BM_SendSameThread);

void BM_SendToAnotherThread(benchmark::State& state) {
  std::atomic<WindowHandle> window = 0;
  std::thread owner([&] {
    window = CreateWindow(u"TBench", WindowKind::MessageOnly, Answer());
    Message message;
    while (GetMessage(message))
      DispatchMessage(message);
  });
  while (!window)
    std::this_thread::yield();
  for (auto _ : state)
    benchmark::DoNotOptimize(SendMessage(window, WmUser, 1, 0));
  PostMessage(window, WmClose, 0, 0);
  owner.join();
}
BENCHMARK(BM_SendToAnotherThread);

void BM_SendToAnotherProcess(benchmark::State& state) {
  ::setenv("KOVA_BENCH_WINDOW", "1", 1);
  std::u16string self = std::filesystem::read_symlink("/proc/self/exe").u16string();
  auto child = CreateProcess(QuoteArgument(self));
  ::unsetenv("KOVA_BENCH_WINDOW");
  WindowHandle window = 0;
  while (child && !(window = FindWindow(u"TBenchWindow")))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (!window) {
    state.SkipWithError("the window process did not start");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(SendMessage(window, WmUser, 1, 0));
  PostMessage(window, WmClose, 0, 0);
  WaitForSingleObject(*child, 10000);
}
BENCHMARK(BM_SendToAnotherProcess);

} // namespace
