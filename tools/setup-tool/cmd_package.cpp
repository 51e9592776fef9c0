// setup-tool pack / list / extract / verify: build packages from host files and folders, and
// look into, unpack and check them.
#include "ZUT/Base/streams.h"
#include "ZUT/Base/strings.h"
#include "command.h"
#include "core/package/setup_package.h"
#include "package_input.h"
#include "platform/text.h"
#include "progress_line.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace setup_tool {
namespace {

const char* const packUsage =
    "usage: setup-tool pack OUT [--level N] [--key TEXT] [--name NAME=PATH]... [--quiet] "
    "[FILE-OR-FOLDER]...\n"
    "Builds the package OUT. A file is added under its own name, the files of a folder under\n"
    "their paths relative to it (\"\\\" between folders, in natural order), --name adds the\n"
    "file PATH as NAME. --level is the LZMA level 0-9 (default 4); --key the scrambling key\n"
    "(default the setup's own). Prints the sizes in and out, the ratio and the time at the\n"
    "end (--quiet: nothing), with a progress line before it when standard error is a\n"
    "terminal.\n";
const char* const listUsage = "usage: setup-tool list PKG\n"
                              "Prints one line per file of the package: size, offset, name.\n";
const char* const extractUsage =
    "usage: setup-tool extract PKG [NAME]... -C DIR [--quiet]\n"
    "Writes all files of the package, or the named ones, under DIR; \"\\\" in a name makes\n"
    "folders. Names that would leave DIR are refused. Prints the files and bytes written\n"
    "(--quiet: nothing).\n";
const char* const verifyUsage = "usage: setup-tool verify PKG [--quiet]\n"
                                "Checks the package: prints \"ok\" (exit 0; --quiet: nothing)\n"
                                "or why it is not (exit 1).\n";

// A package that cannot be read because it is damaged (or too short to be one), as opposed
// to one that cannot be opened at all.
struct Damaged {
  std::string message;
};

// With a progress line, the line follows the package file as it is read.
std::unique_ptr<TSetupPackageReader> ReadPackage(const std::string& path,
                                                 ProgressLine* progress = nullptr) {
  std::unique_ptr<TStream> file;
  if (progress)
    file = std::make_unique<ProgressFileStream>(HostPath(path), *progress);
  else
    file = std::make_unique<TFileStream>(HostPath(path), fmOpenRead | fmShareDenyWrite);
  try {
    return std::make_unique<TSetupPackageReader>(*file);
  } catch (const ESetupPackageReadError& e) {
    throw Damaged{path + ": " + e.what()};
  } catch (const EReadError& e) {
    throw Damaged{path + ": " + e.what()};
  }
}

// The package's size for the progress line; 0 when it cannot be had, in which case the read
// that follows reports why.
uint64_t SizeForProgress(const std::string& path) {
  std::error_code error;
  uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

int ReportDamaged(const char* command, const Damaged& d) {
  std::fflush(stdout);
  std::fprintf(stderr, "setup-tool %s: %s\n", command, d.message.c_str());
  return 1;
}

} // namespace

int CmdPack(const Args& args) {
  if (IsHelp(args)) {
    std::fputs(packUsage, stdout);
    return 0;
  }
  std::string out;
  int level = 4;
  std::u16string key(SetupPackageKey);
  std::vector<PackageEntry> entries;
  bool quiet = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& { return OptionValue(args, i); };
    if (a == "--quiet") {
      quiet = true;
    } else if (a == "--level") {
      level = ParseLevel(value());
    } else if (a == "--key") {
      key = Utf16(value(), "the key");
      if (key.empty())
        throw UsageError("--key must not be empty");
    } else if (a == "--name") {
      const std::string& spec = value();
      size_t eq = spec.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == spec.size())
        throw UsageError("--name takes NAME=PATH");
      fs::path path = spec.substr(eq + 1);
      if (!fs::is_regular_file(path))
        throw ToolError(path.string() + ": not a file");
      entries.push_back({Utf16(spec.substr(0, eq), "the name"), path});
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError("unknown option " + a);
    } else if (out.empty()) {
      out = a;
    } else if (fs::is_directory(a)) {
      AddFolder(a, entries);
    } else if (fs::is_regular_file(a)) {
      entries.push_back({Utf16(fs::path(a).filename().string(), "the file name"), a});
    } else {
      throw ToolError(a + ": no such file or folder");
    }
  }
  if (out.empty())
    throw UsageError("missing OUT");
  CheckUniqueNames(entries);
  const uint64_t inputBytes = InputSize(entries);
  ProgressLine progress("pack", inputBytes, quiet);

  // Written beside the target and renamed into place, so that a failure leaves neither a
  // half-written package nor a lost old one.
  fs::path target = fs::absolute(out);
  fs::path partial = target;
  partial += ".partial";
  try {
    {
      TFileStream file(HostPath(partial), fmCreate);
      WritePackage(entries, key, level, file,
                   [&progress](uint64_t done) { progress.SetDone(done); });
    }
    fs::rename(partial, target);
  } catch (...) {
    std::error_code ignored; // the original failure is the one worth reporting
    fs::remove(partial, ignored);
    throw;
  }
  progress.Finish(CompressionSummary(out, inputBytes, fs::file_size(target), progress.Seconds()));
  return 0;
}

namespace {

// --- list, verify -------------------------------------------------------------------------

std::string OnePackage(const Args& args) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
    throw UsageError(args.empty() ? "missing PKG" : "takes exactly one PKG");
  return args[0];
}

} // namespace

int CmdList(const Args& args) {
  if (IsHelp(args)) {
    std::fputs(listUsage, stdout);
    return 0;
  }
  std::string path = OnePackage(args);
  try {
    auto package = ReadPackage(path);
    for (int i = 0; i < package->Files().Count(); ++i) {
      const auto& item = package->Files().Items(i);
      char numbers[64];
      std::snprintf(numbers, sizeof(numbers), "%12lld %12lld  ", static_cast<long long>(item.Size),
                    static_cast<long long>(item.Offset));
      PrintLine(zut::FromAscii(numbers) + item.Name);
    }
  } catch (const Damaged& d) {
    return ReportDamaged("list", d);
  }
  return 0;
}

int CmdVerify(const Args& args) {
  if (IsHelp(args)) {
    std::fputs(verifyUsage, stdout);
    return 0;
  }
  Args rest;
  bool quiet = false;
  for (const auto& a : args) {
    if (a == "--quiet")
      quiet = true;
    else
      rest.push_back(a);
  }
  std::string path = OnePackage(rest);
  ProgressLine progress("verify", SizeForProgress(path), quiet);
  try {
    ReadPackage(path, &progress);
  } catch (const Damaged& d) {
    progress.Clear();
    std::fprintf(stdout, "%s\n", d.message.c_str());
    return 1;
  } catch (const EInvalidOperation& e) { // the codec's "LZMA Error (%d)"
    progress.Clear();
    std::fprintf(stdout, "%s: %s\n", path.c_str(), e.what());
    return 1;
  }
  progress.Finish("ok");
  return 0;
}

namespace {

// --- extract ------------------------------------------------------------------------------

// The host path under dir for a package name, or an empty path when the name would leave
// dir: rooted ("\x", "\\server"), with a drive or stream colon, or with a ".." part.
fs::path SafeTarget(const fs::path& dir, std::u16string_view name) {
  if (name.empty() || name.front() == u'\\' || name.front() == u'/' || name.back() == u'\\' ||
      name.back() == u'/')
    return {};
  fs::path result = dir;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos)
      end = name.size();
    std::u16string_view part = name.substr(start, end - start);
    if (part == u".." || part.find_first_of(std::u16string_view(u":\0", 2)) != part.npos)
      return {};
    if (!part.empty() && part != u".")
      result /= Utf8(part);
    start = end + 1;
  }
  return result == dir ? fs::path() : result;
}

} // namespace

int CmdExtract(const Args& args) {
  if (IsHelp(args)) {
    std::fputs(extractUsage, stdout);
    return 0;
  }
  std::string path, dir;
  std::vector<std::u16string> names;
  bool quiet = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--quiet") {
      quiet = true;
    } else if (args[i] == "-C") {
      if (i + 1 >= args.size())
        throw UsageError("-C needs a folder");
      dir = args[++i];
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      throw UsageError("unknown option " + args[i]);
    } else if (path.empty()) {
      path = args[i];
    } else {
      names.push_back(Utf16(args[i], "the name"));
    }
  }
  if (path.empty())
    throw UsageError("missing PKG");
  if (dir.empty())
    throw UsageError("missing -C DIR");

  std::unique_ptr<TSetupPackageReader> package;
  ProgressLine progress("extract", SizeForProgress(path), quiet);
  try {
    package = ReadPackage(path, &progress);
  } catch (const Damaged& d) {
    progress.Clear();
    return ReportDamaged("extract", d);
  }

  // Everything is checked before the first file is written.
  std::vector<TSetupPackageFileTableItem*> chosen;
  if (names.empty()) {
    for (int i = 0; i < package->Files().Count(); ++i) {
      TSetupPackageFileTableItem* item = &package->Files().Items(i);
      TSetupPackageFileTableItem* first;
      // Of items that share a name, the one a lookup finds is the one that counts.
      if (package->Files().Find(item->Name, first) && first == item)
        chosen.push_back(item);
    }
  } else {
    for (const auto& name : names) {
      TSetupPackageFileTableItem* item;
      if (!package->Files().Find(name, item))
        throw ToolError(Utf8(name) + ": not in the package " + path);
      chosen.push_back(item);
    }
  }
  fs::path root = fs::absolute(dir).lexically_normal();
  std::vector<fs::path> targets;
  for (auto* item : chosen) {
    fs::path target = SafeTarget(root, item->Name);
    if (target.empty())
      throw ToolError(Utf8(item->Name) + ": not a file name that stays inside " + root.string());
    targets.push_back(target);
  }

  uint64_t written = 0;
  for (size_t i = 0; i < chosen.size(); ++i) {
    fs::create_directories(targets[i].parent_path());
    std::unique_ptr<TMemoryViewStream> view;
    package->ViewFile(chosen[i]->Name, view);
    TFileStream file(HostPath(targets[i]), fmCreate);
    if (view->Size() > 0)
      file.WriteBuffer(view->Memory(), static_cast<size_t>(view->Size()));
    written += static_cast<uint64_t>(view->Size());
  }
  progress.Finish(ExtractionSummary(dir, chosen.size(), written, progress.Seconds()));
  return 0;
}

} // namespace setup_tool
