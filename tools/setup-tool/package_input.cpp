// Collecting package inputs from host folders and writing the package.
#include "package_input.h"

#include "ZUT/Base/strings.h"
#include "command.h"
#include "core/package/setup_package.h"
#include "platform/text.h"

#include <algorithm>
#include <unordered_map>

namespace fs = std::filesystem;

namespace setup_tool {

std::u16string Utf16(const std::string& utf8, const char* what) {
  std::u16string text;
  if (!platform::TryUtf8ToUtf16(utf8, text))
    throw ToolError(utf8 + ": " + what + " is not valid UTF-8");
  return text;
}

std::string Utf8(std::u16string_view text) {
  return platform::Utf16ToUtf8(text);
}

std::u16string HostPath(const fs::path& path) {
  return Utf16(fs::absolute(path).lexically_normal().string(), "the path");
}

int ParseLevel(const std::string& text) {
  int32_t level;
  if (!zut::TryStrToInt(Utf16(text, "the level"), level) || level < 0 || level > 9)
    throw UsageError("--level must be a number from 0 to 9");
  return level;
}

void AddFolder(const fs::path& folder, std::vector<PackageEntry>& entries) {
  std::vector<PackageEntry> found;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (item.is_directory())
      continue;
    if (!item.is_regular_file())
      throw ToolError(item.path().string() + ": not a regular file");
    std::u16string name;
    for (const auto& part : item.path().lexically_relative(folder)) {
      if (!name.empty())
        name += u'\\';
      name += Utf16(part.string(), "the file name");
    }
    found.push_back({std::move(name), item.path()});
  }
  std::sort(found.begin(), found.end(), [](const PackageEntry& a, const PackageEntry& b) {
    return zut::CompareNatural(a.name, b.name) < 0;
  });
  entries.insert(entries.end(), found.begin(), found.end());
}

void CheckUniqueNames(const std::vector<PackageEntry>& entries) {
  std::unordered_map<uint32_t, std::vector<size_t>> seen;
  for (size_t i = 0; i < entries.size(); ++i) {
    auto& bucket = seen[zut::HashTextLocale(entries[i].name)];
    for (size_t j : bucket)
      if (zut::SameTextLocale(entries[j].name, entries[i].name))
        throw ToolError(Utf8(entries[i].name) + ": two files have this name (" +
                        entries[j].path.string() + ", " + entries[i].path.string() + ")");
    bucket.push_back(i);
  }
}

uint64_t InputSize(const std::vector<PackageEntry>& entries) {
  uint64_t total = 0;
  for (const PackageEntry& e : entries)
    total += fs::file_size(e.path);
  return total;
}

void WritePackage(const std::vector<PackageEntry>& entries, const std::u16string& key, int level,
                  TStream& target, const std::function<void(uint64_t done)>& onProgress) {
  TSetupPackageBuilder builder(key);
  for (const PackageEntry& e : entries) {
    TFileStream file(HostPath(e.path), fmOpenRead | fmShareDenyWrite);
    builder.AddFile(file, e.name);
  }
  TSetupPackageBuilder::TProgressEvent progress;
  if (onProgress)
    progress = [&onProgress](uint64_t done, uint64_t) { onProgress(done); };
  builder.Commit(target, level, progress);
}

} // namespace setup_tool
