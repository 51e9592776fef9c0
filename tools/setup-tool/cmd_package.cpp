// setup-tool pack / list / extract / verify: build packages from host files and folders, and
// look into, unpack and check them.
#include "ZUT/Base/streams.h"
#include "ZUT/Base/strings.h"
#include "command.h"
#include "core/package/setup_package.h"
#include "package_input.h"
#include "platform/text.h"
#include "progress_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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
    "folders. Names that would leave DIR are refused, and so is every package whose files\n"
    "cannot all be written: two names for one file, a file that another name needs as a\n"
    "folder, a folder in the way of a file, or a link below DIR on the way (links are never\n"
    "written through). Existing files are replaced. Nothing is written until every name is\n"
    "checked, and a run that fails leaves nothing it created behind. Prints the files and\n"
    "bytes written (--quiet: nothing).\n";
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

// One file to write: the package's item and its path below the root, a component each.
struct ExtractTarget {
  TSetupPackageFileTableItem* item;
  std::vector<std::string> parts;
  bool existed = false;  // a file of that name was there before: it is replaced
  std::string temporary; // the name the data is written under first, beside the target
  bool renamed = false;  // the data is in place under the target's own name
};

std::string Joined(const fs::path& root, const std::vector<std::string>& parts, size_t count) {
  fs::path path = root;
  for (size_t i = 0; i < count; ++i)
    path /= parts[i];
  return path.string();
}

// Two names of the package that would be written to one file, or a file that another name
// needs as a folder ("a\b" and "a"), would fail or overwrite each other halfway.
void CheckTargetsAgainstEachOther(const std::vector<ExtractTarget>& targets) {
  std::map<std::string, const ExtractTarget*> files, folders;
  for (const ExtractTarget& t : targets) {
    std::string path;
    for (size_t i = 0; i < t.parts.size(); ++i) {
      path += (i ? "/" : "") + t.parts[i];
      if (i + 1 < t.parts.size())
        folders.emplace(path, &t);
    }
    auto [it, added] = files.emplace(path, &t);
    if (!added)
      throw ToolError(Utf8(t.item->Name) + ": the package also holds \"" +
                      Utf8(it->second->item->Name) + "\", which would be written to the same file");
  }
  for (const auto& [path, file] : files)
    if (auto folder = folders.find(path); folder != folders.end())
      throw ToolError(Utf8(file->item->Name) + ": a file of the package, but \"" +
                      Utf8(folder->second->item->Name) + "\" needs it as a folder");
}

// What is on disk must let every file go in without following a link: each folder on the way
// is a real folder or missing, and the file itself a regular file (replaced) or missing.
void CheckTargetOnDisk(const fs::path& root, ExtractTarget& target) {
  const std::string name = Utf8(target.item->Name);
  for (size_t i = 1; i <= target.parts.size(); ++i) {
    const std::string path = Joined(root, target.parts, i);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT)
        return; // nothing below a missing entry exists
      throw ToolError(path + ": " + std::strerror(errno));
    }
    const bool last = i == target.parts.size();
    if (S_ISLNK(st.st_mode))
      throw ToolError(path + ": is a link; extract does not write through links (" + name + ")");
    if (!last && !S_ISDIR(st.st_mode))
      throw ToolError(path + ": exists and is not a folder, but " + name + " needs it as one");
    if (last && S_ISDIR(st.st_mode))
      throw ToolError(path + ": a folder is in the way of the file " + name);
    if (last && !S_ISREG(st.st_mode))
      throw ToolError(path + ": exists and is not a regular file (" + name + ")");
    target.existed = last;
  }
}

class FileDescriptor {
public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

private:
  int fd_;
};

// Writes the chosen files below root so that a failure leaves nothing of this run behind:
// every file is written under a temporary name first, and only when all are written do they
// take their names. Folders are walked one component at a time without following links, so
// that a link put in place after the checks still ends the run instead of being written
// through.
class Extraction {
public:
  Extraction(fs::path root, std::vector<ExtractTarget>& targets)
      : root_(std::move(root)), targets_(targets) {}

  void Run(TSetupPackageReader& package) {
    try {
      CreateRoot();
      for (ExtractTarget& t : targets_)
        WriteTemporary(package, t);
      for (ExtractTarget& t : targets_)
        Rename(t);
    } catch (...) {
      RollBack();
      throw;
    }
  }

private:
  [[noreturn]] void Fail(const std::string& path) const {
    throw ToolError(path + ": " + std::strerror(errno) + "; nothing was extracted");
  }

  // The missing folders of root itself, made one by one so that each can be removed again.
  void CreateRoot() {
    std::vector<fs::path> missing;
    for (fs::path p = root_; !fs::exists(fs::symlink_status(p)); p = p.parent_path())
      missing.push_back(p);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
      if (::mkdir(it->c_str(), 0777) != 0)
        Fail(it->string());
      createdFolders_.push_back(it->string());
    }
    rootFd_ = FileDescriptor(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (rootFd_.get() < 0)
      Fail(root_.string());
  }

  // The folder holding target, opened through real folders only; missing ones are created
  // when create is set.
  FileDescriptor OpenFolder(const ExtractTarget& target, bool create) {
    FileDescriptor folder(::dup(rootFd_.get()));
    for (size_t i = 0; i + 1 < target.parts.size(); ++i) {
      const char* part = target.parts[i].c_str();
      constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
      int next = ::openat(folder.get(), part, flags);
      if (next < 0 && errno == ENOENT && create) {
        if (::mkdirat(folder.get(), part, 0777) != 0)
          Fail(Joined(root_, target.parts, i + 1));
        createdFolders_.push_back(Joined(root_, target.parts, i + 1));
        next = ::openat(folder.get(), part, flags);
      }
      if (next < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
          throw ToolError(Joined(root_, target.parts, i + 1) +
                          ": is no longer a folder (a link?); nothing was extracted");
        Fail(Joined(root_, target.parts, i + 1));
      }
      folder = FileDescriptor(next);
    }
    return folder;
  }

  void WriteTemporary(TSetupPackageReader& package, ExtractTarget& target) {
    FileDescriptor folder = OpenFolder(target, true);
    std::unique_ptr<TMemoryViewStream> view;
    package.ViewFile(target.item->Name, view);
    FileDescriptor file;
    for (unsigned attempt = 0; file.get() < 0; ++attempt) {
      // Short whatever the target's name, so that any name that fits fits this way too.
      target.temporary =
          ".extract-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
      file = FileDescriptor(::openat(folder.get(), target.temporary.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (file.get() < 0 && (errno != EEXIST || attempt > 1000)) {
        std::string failed =
            Joined(root_, target.parts, target.parts.size() - 1) + "/" + target.temporary;
        target.temporary.clear();
        Fail(failed);
      }
    }
    const uint8_t* data = view->Memory();
    for (size_t done = 0, size = static_cast<size_t>(view->Size()); done < size;) {
      ssize_t written = ::write(file.get(), data + done, size - done);
      if (written < 0 && errno == EINTR)
        continue;
      if (written < 0)
        Fail(Joined(root_, target.parts, target.parts.size()));
      done += static_cast<size_t>(written);
    }
    // A delayed write error (a full disk) shows only when the file is closed.
    if (::close(file.release()) != 0)
      Fail(Joined(root_, target.parts, target.parts.size()));
  }

  void Rename(ExtractTarget& target) {
    FileDescriptor folder = OpenFolder(target, false);
    // Renaming replaces a link put there since the checks instead of writing through it.
    if (::renameat(folder.get(), target.temporary.c_str(), folder.get(),
                   target.parts.back().c_str()) != 0)
      Fail(Joined(root_, target.parts, target.parts.size()));
    target.temporary.clear();
    target.renamed = true;
  }

  // Removes what this run made: temporary files, files that were not there before, and the
  // folders it created (deepest first; one that holds anything else stays). A file it already
  // replaced cannot be brought back; renames fail only after every file was written, rarely.
  void RollBack() noexcept {
    if (rootFd_.get() >= 0) {
      for (ExtractTarget& t : targets_) {
        const std::string* name = !t.temporary.empty()      ? &t.temporary
                                  : t.renamed && !t.existed ? &t.parts.back()
                                                            : nullptr;
        if (!name)
          continue;
        try {
          FileDescriptor folder = OpenFolder(t, false);
          ::unlinkat(folder.get(), name->c_str(), 0);
        } catch (const std::exception&) {
          // Its folder is gone or no longer a real folder: nothing of ours to remove there.
        }
      }
    }
    for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it)
      ::rmdir(it->c_str());
  }

  fs::path root_;
  std::vector<ExtractTarget>& targets_;
  FileDescriptor rootFd_;
  std::vector<std::string> createdFolders_;
};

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
  std::vector<ExtractTarget> targets;
  for (auto* item : chosen) {
    // The same name given twice is one file.
    if (std::any_of(targets.begin(), targets.end(),
                    [item](const ExtractTarget& t) { return t.item == item; }))
      continue;
    fs::path target = SafeTarget(root, item->Name);
    if (target.empty())
      throw ToolError(Utf8(item->Name) + ": not a file name that stays inside " + root.string());
    ExtractTarget t{item, {}};
    for (const auto& part : target.lexically_relative(root))
      t.parts.push_back(part.string());
    targets.push_back(std::move(t));
  }
  CheckTargetsAgainstEachOther(targets);
  if (std::error_code error; fs::exists(root, error) && !fs::is_directory(root, error))
    throw ToolError(root.string() + ": exists and is not a folder");
  for (ExtractTarget& t : targets)
    CheckTargetOnDisk(root, t);

  Extraction(root, targets).Run(*package);
  uint64_t written = 0;
  for (const ExtractTarget& t : targets)
    written += static_cast<uint64_t>(t.item->Size);
  progress.Finish(ExtractionSummary(dir, targets.size(), written, progress.Seconds()));
  return 0;
}

} // namespace setup_tool
