// setup-tool resources: the raw-data resources attached to an executable, listed or written
// out one by one.
#include "command.h"
#include "package_input.h"
#include "platform/errors.h"
#include "platform/resources.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace setup_tool {
namespace {

const char* const resourcesUsage =
    "usage: setup-tool resources EXE [--extract NAME -o FILE]\n"
    "Lists the resources attached to EXE, one line each: type, size, name. With --extract\n"
    "writes the resource NAME (raw data, name ignoring case) to FILE.\n";

} // namespace

int CmdResources(const Args& args) {
  if (IsHelp(args)) {
    std::fputs(resourcesUsage, stdout);
    return 0;
  }
  std::string exe, name, out;
  bool extract = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& { return OptionValue(args, i); };
    if (a == "--extract") {
      name = value();
      extract = true;
    } else if (a == "-o") {
      out = value();
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError("unknown option " + a);
    } else if (exe.empty()) {
      exe = a;
    } else {
      throw UsageError("takes exactly one EXE");
    }
  }
  if (exe.empty())
    throw UsageError("missing EXE");
  if (extract != !out.empty())
    throw UsageError("--extract NAME and -o FILE go together");

  auto image = platform::ResourceImage::Open(HostPath(exe));
  if (!image)
    throw ToolError(exe + ": " + Utf8(platform::SysErrorMessage(platform::GetLastError())));
  if (!extract) {
    for (const auto& entry : image->Entries()) {
      char numbers[48];
      std::snprintf(numbers, sizeof numbers, "%5u %12llu  ", static_cast<unsigned>(entry.type),
                    static_cast<unsigned long long>(entry.size));
      PrintLine(std::u16string(numbers, numbers + std::char_traits<char>::length(numbers)) +
                entry.name);
    }
    return 0;
  }
  const void* data = nullptr;
  uint64_t size = 0;
  if (!image->Find(Utf16(name, "the name"), platform::RtRcData, data, size))
    throw ToolError(exe + ": no resource " + name);
  // Written beside the target and renamed into place, as pack does.
  fs::path target = fs::absolute(out);
  fs::path partial = target;
  partial += ".partial";
  try {
    {
      TFileStream file(HostPath(partial), fmCreate);
      if (size > 0)
        file.WriteBuffer(data, static_cast<size_t>(size));
    }
    fs::rename(partial, target);
  } catch (...) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    throw;
  }
  return 0;
}

} // namespace setup_tool
