// Path mapping and opening files on the emulated machine: every file call of the setup pays
// for these. Targets: a path that exists as written maps in under 10 us; a path whose case
// differs costs one folder listing per differing component, under 250 us for a folder of 1000
// entries (reading the folder dominates); open + close with share-mode registration under
// 20 us.
#include "platform/file.h"
#include "platform/host/machine.h"
#include "platform/host/path_mapping.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// One machine for the whole program, with a folder of 1000 files.
const std::string& Machine() {
  static const std::string root = [] {
    std::string folder = "/tmp/kova-bench-" + std::to_string(::getpid());
    std::string root = folder + "/machine";
    ::setenv("SETUP_HOST_ROOT", root.c_str(), 1);
    std::string error;
    platform::host::CreateMachine(root, platform::host::HostConfig(), true, error);
    std::filesystem::create_directories(root + "/drive_c/Many");
    for (int i = 0; i < 1000; ++i)
      std::ofstream(root + "/drive_c/Many/File" + std::to_string(i) + ".dat") << "x";
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(std::filesystem::path(Machine()).parent_path(), ignored);
    });
    return root;
  }();
  return root;
}

void MapExactName(benchmark::State& state) {
  Machine();
  std::string host;
  for (auto _ : state)
    benchmark::DoNotOptimize(platform::host::MapToHostPath(u"C:\\Many\\File500.dat", host));
}
BENCHMARK(MapExactName);

void MapOtherCase(benchmark::State& state) {
  Machine();
  std::string host;
  for (auto _ : state)
    benchmark::DoNotOptimize(platform::host::MapToHostPath(u"C:\\MANY\\FILE500.DAT", host));
}
BENCHMARK(MapOtherCase);

void OpenAndClose(benchmark::State& state) {
  Machine();
  for (auto _ : state) {
    platform::FileHandle h =
        platform::CreateFile(u"C:\\Many\\File1.dat", platform::GenericRead, platform::FileShareRead,
                             platform::CreationDisposition::OpenExisting);
    platform::CloseHandle(h);
  }
}
BENCHMARK(OpenAndClose);

} // namespace
