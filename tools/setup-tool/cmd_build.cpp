// setup-tool build: a setup executable from the setup stub and the two package folders.
#include "command.h"
#include "core/package/setup_package.h"
#include "package_input.h"
#include "pe_resources.h"
#include "platform/errors.h"
#include "platform/resources.h"
#include "progress_line.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace setup_tool {
namespace {

const char* const buildUsage =
    "usage: setup-tool build --setup DIR --product DIR [--stub PATH] [--level N] [--quiet] -o OUT\n"
    "Packs the files of the two folders into the packages SETUP and PRODUCT (names relative\n"
    "to each folder, \"\\\" between folders, natural order, as pack does) and writes OUT: a\n"
    "copy of the stub with both packages attached as raw-data resources: in the resource\n"
    "section of a Windows stub (its own resources kept), after a Linux one. The stub defaults\n"
    "to setup-stub beside setup-tool; --level is the LZMA level 0-9 (default 4). The same\n"
    "inputs give the same bytes. Prints the sizes in and out, the ratio and the time at the\n"
    "end (--quiet: nothing), with a progress line before it when standard error is a\n"
    "terminal.\n";

std::vector<PackageEntry> FolderEntries(const std::string& folder) {
  if (!fs::is_directory(folder))
    throw ToolError(folder + ": not a folder");
  std::vector<PackageEntry> entries;
  AddFolder(folder, entries);
  CheckUniqueNames(entries);
  return entries;
}

// The packages are made one after the other; the line shows both as one piece of work, this
// one's bytes after the `before` bytes of those made already.
TMemoryStream PackEntries(const std::vector<PackageEntry>& entries, int level,
                          ProgressLine& progress, uint64_t before) {
  TMemoryStream package;
  WritePackage(entries, std::u16string(SetupPackageKey), level, package,
               [&progress, before](uint64_t done) { progress.SetDone(before + done); });
  return package;
}

fs::path DefaultStub() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error)
    throw ToolError("the folder of setup-tool cannot be determined; give --stub");
  return self.parent_path() / "setup-stub";
}

} // namespace

int CmdBuild(const Args& args) {
  if (IsHelp(args)) {
    std::fputs(buildUsage, stdout);
    return 0;
  }
  std::string setupDir, productDir, stub, out;
  int level = 4;
  bool quiet = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& { return OptionValue(args, i); };
    if (a == "--setup")
      setupDir = value();
    else if (a == "--product")
      productDir = value();
    else if (a == "--stub")
      stub = value();
    else if (a == "-o")
      out = value();
    else if (a == "--level")
      level = ParseLevel(value());
    else if (a == "--quiet")
      quiet = true;
    else
      throw UsageError(a.size() > 1 && a[0] == '-' ? "unknown option " + a
                                                   : "unexpected argument " + a);
  }
  if (setupDir.empty() || productDir.empty() || out.empty())
    throw UsageError("--setup, --product and -o are required");
  fs::path stubPath = stub.empty() ? DefaultStub() : fs::path(stub);
  if (!fs::is_regular_file(stubPath))
    throw ToolError(stubPath.string() + ": the stub is not a file");

  std::vector<PackageEntry> setupEntries = FolderEntries(setupDir);
  std::vector<PackageEntry> productEntries = FolderEntries(productDir);
  const uint64_t setupBytes = InputSize(setupEntries);
  const uint64_t inputBytes = setupBytes + InputSize(productEntries);
  ProgressLine progress("build", inputBytes, quiet);
  TMemoryStream setup = PackEntries(setupEntries, level, progress, 0);
  TMemoryStream product = PackEntries(productEntries, level, progress, setupBytes);
  if (ReadStubKind(stubPath) == StubKind::WindowsPe) {
    try {
      pe::PeImage image(ReadWholeFile(stubPath));
      image.WriteWithResources({{{platform::RtRcData, {}}, {0, u"SETUP"}, 0, 0, setup.View()},
                                {{platform::RtRcData, {}}, {0, u"PRODUCT"}, 0, 0, product.View()}},
                               out, stubPath);
    } catch (const pe::PeError& error) {
      throw ToolError(stubPath.string() + ": " + error.what());
    }
  } else {
    std::vector<platform::ResourceInput> resources = {
        {u"SETUP", platform::RtRcData, setup.View()},
        {u"PRODUCT", platform::RtRcData, product.View()},
    };
    if (!platform::AppendResources(HostPath(stubPath), HostPath(out), resources))
      throw ToolError(out + ": " + Utf8(platform::SysErrorMessage(platform::GetLastError())));
  }
  progress.Finish(CompressionSummary(out, inputBytes, fs::file_size(out), progress.Seconds()));
  return 0;
}

} // namespace setup_tool
