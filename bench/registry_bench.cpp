// The registry of the emulated machine: every write rewrites and syncs its hive file, every
// read checks whether another process changed it. An install writes a few dozen values.
#include "platform/registry.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A fresh machine in a temporary folder for the whole run.
struct BenchMachine {
  BenchMachine() {
    char pattern[] = "/tmp/kova-bench-XXXXXX";
    root = mkdtemp(pattern);
    setenv("SETUP_HOST_ROOT", root.c_str(), 1);
  }
  ~BenchMachine() { std::filesystem::remove_all(root); }
  std::string root;
};

void BM_RegistrySetValue(benchmark::State& state) {
  BenchMachine machine;
  platform::HKey key;
  platform::RegCreateKeyEx(platform::HKeyLocalMachine, u"Software\\Bench", platform::KeyAllAccess,
                           key);
  uint32_t n = 0;
  for (auto _ : state)
    platform::RegWriteDword(key, u"Value", n++);
  platform::RegCloseKey(key);
}
BENCHMARK(BM_RegistrySetValue);

void BM_RegistryOpenAndRead(benchmark::State& state) {
  BenchMachine machine;
  for (auto _ : state) {
    platform::HKey key;
    std::u16string value;
    platform::RegOpenKeyEx(platform::HKeyLocalMachine,
                           u"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
                           platform::KeyRead, key);
    platform::RegReadString(key, u"ProgramData", value);
    platform::RegCloseKey(key);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_RegistryOpenAndRead);

} // namespace
