// Package CRC throughput (target: at least 2 GB/s) and package reading and writing speed.
#include "ZUT/Base/hash_crc32.h"
#include "core/package/setup_package.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <zlib.h>

namespace {

// Half text that compresses well, half noise that does not, in 4 KiB runs.
const std::string& MixedData(size_t size) {
  static std::string data;
  if (data.size() != size) {
    std::mt19937 random(42);
    data.assign(size, '\0');
    for (size_t i = 0; i < size; ++i)
      data[i] = (i / 4096) % 2 ? char(random()) : "lorem ipsum dolor sit amet "[i % 27];
  }
  return data;
}

std::string Package(const std::string& data, int level) {
  TSetupPackageBuilder builder{std::u16string(SetupPackageKey)};
  TMemoryViewStream source(data.data(), data.size());
  builder.AddFile(source, u"payload.bin");
  TMemoryStream out;
  builder.Commit(out, level);
  return std::string(out.View());
}

void BM_Crc32(benchmark::State& state) {
  const std::string& data = MixedData(static_cast<size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(TZUTHashCRC32::Calculate(data.data(), data.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(4 << 10)->Arg(64 << 20);

// zlib's CRC-32 as the yardstick of what a well-tuned CRC reaches on this machine: the zip
// variant (reflected, so other values), but the same work per byte.
void BM_Crc32Zlib(benchmark::State& state) {
  const std::string& data = MixedData(static_cast<size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32Zlib)->Arg(4 << 10)->Arg(64 << 20);

void BM_KeyTransform(benchmark::State& state) {
  std::string data = MixedData(16 << 20);
  TSetupKey key(SetupPackageKey);
  for (auto _ : state) {
    key.Transform(data.data(), data.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_KeyTransform);

void BM_PackageWrite(benchmark::State& state) {
  const std::string& data = MixedData(16 << 20);
  for (auto _ : state)
    benchmark::DoNotOptimize(Package(data, static_cast<int>(state.range(0))));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_PackageWrite)->Arg(4)->Arg(9)->Unit(benchmark::kMillisecond);

void BM_PackageRead(benchmark::State& state) {
  const std::string package = Package(MixedData(16 << 20), static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TMemoryViewStream source(package.data(), package.size());
    TSetupPackageReader reader(source);
    benchmark::DoNotOptimize(reader.Data().Memory());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (16 << 20));
}
BENCHMARK(BM_PackageRead)->Arg(4)->Arg(9)->Unit(benchmark::kMillisecond);

} // namespace
