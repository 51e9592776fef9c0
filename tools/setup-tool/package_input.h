// The files that go into a package, collected from host files and folders, and the package
// built from them. Shared by `pack` and `build`, so that a folder becomes the same package
// either way.
#pragma once

#include "ZUT/Base/streams.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace setup_tool {

struct PackageEntry {
  std::u16string name;
  std::filesystem::path path;
};

// UTF-8 text of the command line or of a host file name; ToolError names `what` when invalid.
std::u16string Utf16(const std::string& utf8, const char* what);
std::string Utf8(std::u16string_view text);
// The platform's files take absolute host paths.
std::u16string HostPath(const std::filesystem::path& path);

// The LZMA level of --level: 0 to 9, else UsageError.
int ParseLevel(const std::string& text);

// Appends every file below folder, named by its path relative to it with "\" between folders,
// in natural order. Anything but regular files and folders is refused (ToolError).
void AddFolder(const std::filesystem::path& folder, std::vector<PackageEntry>& entries);
// Refuses two entries whose names a look-up would not tell apart (ToolError).
void CheckUniqueNames(const std::vector<PackageEntry>& entries);
// The entries' files' sizes added up.
uint64_t InputSize(const std::vector<PackageEntry>& entries);
// Writes the package of the entries, in their order, at the target's position. onProgress is
// told the bytes compressed so far, up to about InputSize (the file table comes on top).
void WritePackage(const std::vector<PackageEntry>& entries, const std::u16string& key, int level,
                  TStream& target, const std::function<void(uint64_t done)>& onProgress = {});

} // namespace setup_tool
