// Fuzz target: the uninstall record as the uninstaller reads it. The first byte chooses what
// the rest is:
//   even: the data file beside Uninstall.exe (a package holding "Uninstall.ini");
//   odd:  the bytes of "Uninstall.ini" itself, so that the fuzzer reaches the entries without
//         having to forge a package.
// Every entry that resolves to a path must name a file below the installation folder: walking
// its components ("." stays, ".." goes up, as Windows reads them after trimming trailing
// blanks) never climbs above it.
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/strings.h"
#include "core/package/setup_package.h"
#include "core/uninstall_record.h"
#include "fuzz_support.h"

#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::u16string_view DestPath = u"C:\\Program Files (x86)\\KOVA\\";

// Whether the relative path, split at "\" and "/", stays inside the folder it starts from.
bool StaysInside(std::u16string_view relative) {
  int depth = 0;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos)
      end = relative.size();
    std::u16string_view part = relative.substr(start, end - start);
    while (!part.empty() && part.back() == u' ')
      part.remove_suffix(1);
    if (part == u"..") {
      if (--depth < 0)
        return false;
    } else if (!part.empty() && part != u".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TInput input(data, size);
  const bool iniOnly = input.Byte() & 1;
  try {
    TZUTIniFile ini;
    if (iniOnly) {
      TMemoryViewStream stream(input.Data(), input.Size());
      ini.LoadFromStream(stream);
    } else {
      TMemoryViewStream stream(input.Data(), input.Size());
      // Read as the uninstaller reads its data file: bounded, and checked before use.
      TSetupPackageReader package(stream, MaxUninstallDataSize);
      try {
        CheckUninstallData(package);
      } catch (const Exception&) {
        // Refused records still go on to the entries below, which must hold up on their own.
      }
      std::unique_ptr<TMemoryViewStream> file;
      if (!package.ViewFile(UninstallIniName, file))
        return 0;
      ini.LoadFromStream(*file);
    }
    const std::vector<std::u16string> entries = ReadUninstallEntries(ini);
    const TZUTIniFileSection* section = ini.FindSection(UninstallSection);
    FUZZ_CHECK(entries.size() <= static_cast<size_t>(section ? section->Count() : 0));
    for (const std::u16string& entry : entries) {
      std::u16string path;
      if (!ResolveUninstallEntry(DestPath, entry, path))
        continue;
      FUZZ_CHECK(zut::StartsText(DestPath, path) && path.size() > DestPath.size());
      FUZZ_CHECK(StaysInside(std::u16string_view(path).substr(DestPath.size())));
    }
  } catch (const Exception&) {
    // A damaged record is refused with an error; crashes and other exceptions are findings.
  }
  return 0;
}
