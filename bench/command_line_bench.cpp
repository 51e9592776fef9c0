// Parsing time of the switch grammar against the length of the line; the complexity fit
// should come out as O(N) for every shape, quotes and unpaired quotes included.
#include "ZUT/Base/command_line.h"

#include <benchmark/benchmark.h>

namespace {

std::u16string Repeat(std::u16string_view piece, size_t length) {
  std::u16string out;
  while (out.size() < length)
    out += piece;
  return out;
}

void Run(benchmark::State& state, std::u16string_view piece, std::u16string_view prefix) {
  const std::u16string text = std::u16string(prefix) + Repeat(piece, state.range(0));
  TZUTCommandLineProcessor processor;
  for (auto _ : state) {
    processor.Parse(text);
    benchmark::DoNotOptimize(processor.Commands.Count());
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * text.size() * sizeof(char16_t));
}

void BM_Switches(benchmark::State& state) {
  Run(state, u"/AUTO=\"C:\\KOVA Test\\\" /SILENT C:\\x ", u"");
}
void BM_FreeTextWithMinus(benchmark::State& state) {
  Run(state, u"word -x ", u"free ");
}
void BM_LoneQuoteThenDelimiters(benchmark::State& state) {
  Run(state, u"-/;=", u"\"");
}
void BM_OnlyQuotes(benchmark::State& state) {
  Run(state, u"\"", u"");
}

BENCHMARK(BM_Switches)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity();
BENCHMARK(BM_FreeTextWithMinus)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity();
BENCHMARK(BM_LoneQuoteThenDelimiters)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity();
BENCHMARK(BM_OnlyQuotes)->RangeMultiplier(4)->Range(1 << 12, 1 << 20)->Complexity();

} // namespace
