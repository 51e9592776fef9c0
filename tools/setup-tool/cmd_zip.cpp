// setup-tool zip: a folder into a zip archive with the writer the backup uses, to look at
// its archives with other tools and to time it.
#include "ZUT/Base/zip_writer.h"
#include "command.h"
#include "package_input.h"
#include "progress_line.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace setup_tool {
namespace {

const char* const zipUsage =
    "usage: setup-tool zip OUT FOLDER [--level N] [--quiet]\n"
    "Writes every file below FOLDER into the zip archive OUT (replaced when it exists), named\n"
    "by its path relative to FOLDER, in natural order, compressed with Deflate at level N\n"
    "(0-9, default 6). A file that cannot be read ends the command with its name and the\n"
    "cause; the archive keeps the files before it. Prints the sizes in and out, the ratio\n"
    "and the time at the end (--quiet: nothing), with a progress line before it when\n"
    "standard error is a terminal.\n";

} // namespace

int CmdZip(const Args& args) {
  if (IsHelp(args)) {
    std::fputs(zipUsage, stdout);
    return 0;
  }
  std::string out, folder;
  int level = 6;
  bool quiet = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--quiet") {
      quiet = true;
    } else if (a == "--level") {
      level = ParseLevel(OptionValue(args, i));
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError("unknown option " + a);
    } else if (out.empty()) {
      out = a;
    } else if (folder.empty()) {
      folder = a;
    } else {
      throw UsageError("takes one OUT and one FOLDER");
    }
  }
  if (folder.empty())
    throw UsageError("missing OUT or FOLDER");
  if (!fs::is_directory(folder))
    throw ToolError(folder + ": not a folder");

  std::vector<PackageEntry> entries;
  AddFolder(folder, entries);
  std::vector<zut::ZipSource> sources;
  std::vector<uint64_t> sizes;
  uint64_t inputBytes = 0;
  sources.reserve(entries.size());
  for (const PackageEntry& e : entries) {
    sources.push_back({HostPath(e.path), e.name});
    sizes.push_back(fs::file_size(e.path));
    inputBytes += sizes.back();
  }
  ProgressLine progress("zip", inputBytes, quiet);

  zut::TZUTZipWriter writer(HostPath(out), level);
  uint64_t done = 0;
  try {
    // The writer tells of each file once it is in: the line moves a file at a time.
    writer.AddFiles(sources, [&](size_t index) { progress.SetDone(done += sizes[index]); });
  } catch (const zut::EZipAddError& e) {
    writer.Close();
    // The system's message comes on a line of its own; here it follows on the same line.
    std::u16string cause = e.Message();
    for (size_t at; (at = cause.find(u"\r\n")) != std::u16string::npos;)
      cause.replace(at, 2, u" ");
    throw ToolError(Utf8(e.FileName) + ": " + Utf8(cause));
  }
  writer.Close();
  progress.Finish(CompressionSummary(out, inputBytes, fs::file_size(out), progress.Seconds()));
  return 0;
}

} // namespace setup_tool
