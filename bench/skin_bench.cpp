// Loading the two default skins, as the root collection does at start and on a change of the
// dark mode: parse the component stream, read every texture container (pixels stay
// compressed), resolve the reference chains. The goal is well under 20 ms for both.
#include "toolkit/skin/resource_collection.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <sstream>

namespace {

std::string ReadFile(const char* name) {
  std::ifstream in(std::string(KOVA_SKIN_DIR) + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void BM_LoadBothSkins(benchmark::State& state) {
  const std::string light = ReadFile("ZUTDEFAULTSKIN.bin");
  const std::string dark = ReadFile("ZUTDEFAULTSKIN_DARK.bin");
  if (light.empty() || dark.empty()) {
    state.SkipWithError("the skins are not built (build the kova-skins target)");
    return;
  }
  for (auto _ : state) {
    TZUTCustomResourceCollection a, b;
    a.LoadFromStream(light);
    b.LoadFromStream(dark);
    benchmark::DoNotOptimize(a.Count() + b.Count());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(light.size() + dark.size()));
}
BENCHMARK(BM_LoadBothSkins)->Unit(benchmark::kMillisecond);

// Decoding every texture of one skin the first time it is drawn.
void BM_DecodeEveryTexture(benchmark::State& state) {
  const std::string light = ReadFile("ZUTDEFAULTSKIN.bin");
  if (light.empty()) {
    state.SkipWithError("the skins are not built (build the kova-skins target)");
    return;
  }
  for (auto _ : state) {
    TZUTCustomResourceCollection skin;
    skin.LoadFromStream(light);
    for (int i = 0; i < skin.Count(); ++i)
      if (auto* texture = dynamic_cast<TZUTResourceTexture*>(skin.Items(i).Resource()))
        for (const TZUTSkinImage& image : texture->Images())
          benchmark::DoNotOptimize(image.Pixels().data());
  }
}
BENCHMARK(BM_DecodeEveryTexture)->Unit(benchmark::kMillisecond);

} // namespace
