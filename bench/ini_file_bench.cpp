// TZUTIniFile: loading and saving 100,000 keys, key look-ups through the cached hashes, and a
// 100 MB file.
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/strings.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// 100 sections of 1,000 keys, values of some 20 characters.
std::u16string HundredThousandKeys() {
  std::u16string text;
  for (int s = 0; s < 100; ++s) {
    text += u"[Section" + zut::IntToStr(s) + u"]\r\n";
    for (int k = 0; k < 1000; ++k)
      text += u"Key" + zut::IntToStr(k) + u"=value of key " + zut::IntToStr(k) + u"\r\n";
    text += u"\r\n";
  }
  return text;
}

std::string Saved(const TZUTIniFile& ini, const TZUTTextEncoding& encoding) {
  TMemoryStream m;
  ini.SaveToStream(m, encoding);
  return std::string(m.View());
}

const TZUTTextEncoding encodings[] = {TZUTTextEncoding::Utf16LE(), TZUTTextEncoding::Utf8(),
                                      TZUTTextEncoding::Ansi(1252)};

void BM_Load100kKeys(benchmark::State& state) {
  TZUTIniFile source;
  source.LoadFromText(HundredThousandKeys());
  const std::string bytes = Saved(source, encodings[state.range(0)]);
  for (auto _ : state) {
    TZUTIniFile ini;
    TMemoryViewStream view(bytes.data(), bytes.size());
    ini.LoadFromStream(view);
    benchmark::DoNotOptimize(ini.SectionCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.SetLabel(platform::Utf16ToUtf8(zut::DescribeEncoding(encodings[state.range(0)])));
}
BENCHMARK(BM_Load100kKeys)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_Save100kKeys(benchmark::State& state) {
  TZUTIniFile ini;
  ini.LoadFromText(HundredThousandKeys());
  size_t size = 0;
  for (auto _ : state) {
    TMemoryStream m;
    ini.SaveToStream(m, encodings[state.range(0)]);
    size = m.Bytes().size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.SetLabel(platform::Utf16ToUtf8(zut::DescribeEncoding(encodings[state.range(0)])));
}
BENCHMARK(BM_Save100kKeys)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// One section of 10,000 lines whose keys share a long prefix, so that a string comparison
// costs as much as it can.
struct BigSection {
  TZUTIniFile ini;
  std::u16string lastKey;
  BigSection() {
    std::u16string text = u"[Big]\r\n";
    for (int k = 0; k < 10000; ++k)
      text += u"ConfigurationEntryWithALongCommonPrefix" + zut::IntToStr(k) + u"=v\r\n";
    ini.LoadFromText(text);
    lastKey = u"configurationentrywithalongcommonprefix9999";
  }
};

void BM_FindLastKeyHashed(benchmark::State& state) {
  BigSection big;
  big.ini.ReadString(u"Big", big.lastKey); // first look-up fills the hash cache
  for (auto _ : state)
    benchmark::DoNotOptimize(big.ini.ReadString(u"Big", big.lastKey));
  // The look-up compares strings only where the cached hashes match.
  const TZUTIniFileSection& s = big.ini.Sections(0);
  const uint32_t hash = zut::HashTextLocale(big.lastKey);
  int compares = 0;
  for (int i = 0; i < s.Count(); ++i)
    compares += s.Data(i) == hash;
  state.counters["lines"] = s.Count();
  state.counters["string_compares"] = compares;
}
BENCHMARK(BM_FindLastKeyHashed)->Unit(benchmark::kMicrosecond);

// The same scan comparing every key case-insensitively: what the hashes save.
void BM_FindLastKeyWithoutHashes(benchmark::State& state) {
  BigSection big;
  const TZUTIniFileSection& s = big.ini.Sections(0);
  for (auto _ : state) {
    int found = -1;
    for (int i = 0; i < s.Count() && found < 0; ++i)
      if (zut::SameTextLocale(TZUTIniFileSection::KeyOf(s.Strings(i)), big.lastKey))
        found = i;
    benchmark::DoNotOptimize(found);
  }
  state.counters["string_compares"] = s.Count();
}
BENCHMARK(BM_FindLastKeyWithoutHashes)->Unit(benchmark::kMicrosecond);

// A 100 MB file without a byte order mark (decoded through the ANSI code page), with peak
// memory.
void BM_Load100MB(benchmark::State& state) {
  std::string bytes;
  bytes.reserve(100u << 20);
  for (int s = 0; bytes.size() < (100u << 20); ++s) {
    bytes += "[Section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 1000; ++k)
      bytes += "Key" + std::to_string(k) + "=value of key " + std::to_string(k) + "\r\n";
  }
  size_t lines = 0;
  for (auto _ : state) {
    TZUTIniFile ini;
    TMemoryViewStream view(bytes.data(), bytes.size());
    ini.LoadFromStream(view);
    lines = static_cast<size_t>(ini.SectionCount()) * 1000;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Load100MB)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
