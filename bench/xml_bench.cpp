// Loading a 20 MB setup script in text form and in binary form. The binary form is meant to
// load at least three times as fast as the text form.
#include "ZUT/Base/streams.h"
#include "ZUT/Base/xml_document.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

// A script-like document: groups of file entries with attributes and some text.
const std::string& TextScript() {
  static const std::string text = [] {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Setup Name=\"Demo\">\r\n";
    for (int group = 0; out.size() < 20 * 1024 * 1024; ++group) {
      out += "\t<Component Name=\"Group" + std::to_string(group) + "\" Checked=\"1\">\r\n";
      for (int i = 0; i < 50; ++i) {
        std::string n = std::to_string(group * 50 + i);
        out += "\t\t<File Src=\"Files\\Plugins\\plugin" + n +
               ".dll\" Dest=\"$DEST\\Plugins\\plugin" + n + ".dll\" Size=\"" + n +
               "4096\" Flags=\"overwrite;register\">Plugin n\xC2\xB0" + n +
               " &amp; its data</File>\r\n";
      }
      out += "\t</Component>\r\n";
    }
    return out + "</Setup>\r\n";
  }();
  return text;
}

const std::string& BinaryScript() {
  static const std::string binary = [] {
    TMemoryViewStream in(TextScript().data(), TextScript().size());
    TZUTXMLDocument document(in);
    TMemoryStream out;
    TZUTXMLSaveSettings settings;
    settings.Format = xfBinary;
    document.SaveToStream(out, settings);
    return std::string(out.View());
  }();
  return binary;
}

void Load(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    TMemoryViewStream stream(bytes.data(), bytes.size());
    auto document = std::make_unique<TZUTXMLDocument>();
    document->LoadFromStream(stream);
    benchmark::DoNotOptimize(document->Count());
    // Freeing the tree is the same for both forms and not part of loading. glibc defers
    // merging freed blocks to later allocations; trimming here keeps that work out of the
    // next measured load.
    state.PauseTiming();
    document.reset();
    malloc_trim(0);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(TextScript().size()));
}

void BM_LoadText(benchmark::State& state) {
  Load(state, TextScript());
}
void BM_LoadBinary(benchmark::State& state) {
  Load(state, BinaryScript());
}

} // namespace

// Throughput is counted in bytes of the text form for both, so the rates compare directly.
BENCHMARK(BM_LoadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinary)->Unit(benchmark::kMillisecond);
