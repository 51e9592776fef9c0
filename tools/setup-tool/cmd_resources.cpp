// setup-tool resources: the raw-data resources attached to an executable, listed or written
// out one by one.
#include "command.h"
#include "package_input.h"
#include "pe_resources.h"
#include "platform/errors.h"
#include "platform/resources.h"
#include "platform/text.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace setup_tool {
namespace {

const char* const resourcesUsage =
    "usage: setup-tool resources EXE [--extract NAME -o FILE]\n"
    "Lists the resources attached to EXE (a Windows PE file or a Linux stub), one line each:\n"
    "type, size, name (\"#N\" for a number). With --extract writes the resource NAME (raw\n"
    "data, name ignoring case) to FILE.\n";

struct Listed {
  std::u16string name;
  uint16_t type = 0;
  std::string_view data;
};

// A PE file's resources with a numeric type, the first language of each name, as the
// system's enumeration shows them.
std::vector<Listed> PeResources(const pe::PeImage& image) {
  std::vector<Listed> listed;
  for (const pe::PeResource& resource : image.Resources()) {
    if (!resource.type.text.empty())
      continue;
    std::u16string name = resource.name.text.empty()
                              ? u"#" + Utf16(std::to_string(resource.name.id), "the id")
                              : resource.name.text;
    if (!listed.empty() && listed.back().type == resource.type.id && listed.back().name == name)
      continue;
    listed.push_back({std::move(name), resource.type.id, resource.data});
  }
  return listed;
}

std::vector<Listed> HostResources(const platform::ResourceImage& image) {
  std::vector<Listed> listed;
  for (const auto& entry : image.Entries()) {
    const void* data = nullptr;
    uint64_t size = 0;
    if (!image.Find(entry.name, entry.type, data, size))
      throw ToolError(Utf8(entry.name) + ": " +
                      Utf8(platform::SysErrorMessage(platform::GetLastError())));
    listed.push_back({entry.name, entry.type,
                      std::string_view(static_cast<const char*>(data), static_cast<size_t>(size))});
  }
  return listed;
}

// Written beside the target and renamed into place, as pack does.
void WriteExtracted(std::string_view data, const std::string& out) {
  fs::path target = fs::absolute(out);
  fs::path partial = target;
  partial += ".partial";
  try {
    {
      TFileStream file(HostPath(partial), fmCreate);
      if (!data.empty())
        file.WriteBuffer(data.data(), data.size());
    }
    fs::rename(partial, target);
  } catch (...) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    throw;
  }
}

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

  // Both kinds are read into one listing; the PE image and the host mapping hold the bytes.
  std::unique_ptr<pe::PeImage> peImage;
  std::unique_ptr<platform::ResourceImage> hostImage;
  std::vector<Listed> listed;
  if (ReadStubKind(exe) == StubKind::WindowsPe) {
    try {
      peImage = std::make_unique<pe::PeImage>(ReadWholeFile(exe));
    } catch (const pe::PeError& error) {
      throw ToolError(exe + ": " + error.what());
    }
    listed = PeResources(*peImage);
  } else {
    hostImage = platform::ResourceImage::Open(HostPath(exe));
    if (!hostImage)
      throw ToolError(exe + ": " + Utf8(platform::SysErrorMessage(platform::GetLastError())));
    listed = HostResources(*hostImage);
  }
  if (!extract) {
    for (const Listed& entry : listed) {
      char numbers[48];
      std::snprintf(numbers, sizeof numbers, "%5u %12llu  ", static_cast<unsigned>(entry.type),
                    static_cast<unsigned long long>(entry.data.size()));
      PrintLine(std::u16string(numbers, numbers + std::char_traits<char>::length(numbers)) +
                entry.name);
    }
    return 0;
  }
  std::u16string wanted = Utf16(name, "the name");
  for (const Listed& entry : listed) {
    if (entry.type == platform::RtRcData && platform::SameTextIgnoringCase(entry.name, wanted)) {
      WriteExtracted(entry.data, out);
      return 0;
    }
  }
  throw ToolError(exe + ": no resource " + name);
}

} // namespace setup_tool
