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
    "usage: setup-tool resources EXE [--extract NAME -o FILE | --add NAME=FILE... -o OUT]\n"
    "Lists the resources attached to EXE (a Windows PE file or a Linux stub), one line each:\n"
    "type, size, name (\"#N\" for a number). With --extract writes the resource NAME (raw\n"
    "data, name ignoring case) to FILE. With --add writes OUT (which may be EXE) as a copy of\n"
    "EXE with each FILE attached as the raw-data resource NAME, replacing one of that name.\n";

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

// Writes `out` as `exe` with the files attached as raw-data resources.
void AddResources(const std::string& exe,
                  const std::vector<std::pair<std::string, std::string>>& adds,
                  const std::string& out) {
  std::vector<std::string> contents;
  for (const auto& add : adds)
    contents.push_back(ReadWholeFile(add.second));
  if (ReadStubKind(exe) == StubKind::WindowsPe) {
    std::vector<pe::PeResource> added;
    for (size_t i = 0; i < adds.size(); ++i)
      added.push_back(
          {{platform::RtRcData, {}}, {0, Utf16(adds[i].first, "the name")}, 0, 0, contents[i]});
    try {
      pe::PeImage(ReadWholeFile(exe)).WriteWithResources(added, out, exe);
    } catch (const pe::PeError& error) {
      throw ToolError(exe + ": " + error.what());
    }
    return;
  }
  std::vector<platform::ResourceInput> inputs;
  for (size_t i = 0; i < adds.size(); ++i)
    inputs.push_back({Utf16(adds[i].first, "the name"), platform::RtRcData, contents[i]});
  if (!platform::AppendResources(HostPath(exe), HostPath(out), inputs))
    throw ToolError(out + ": " + Utf8(platform::SysErrorMessage(platform::GetLastError())));
}

} // namespace

int CmdResources(const Args& args) {
  if (IsHelp(args)) {
    std::fputs(resourcesUsage, stdout);
    return 0;
  }
  std::string exe, name, out;
  bool extract = false;
  std::vector<std::pair<std::string, std::string>> adds;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& { return OptionValue(args, i); };
    if (a == "--add") {
      const std::string& add = value();
      size_t eq = add.find('=');
      if (eq == 0 || eq == std::string::npos || eq + 1 == add.size())
        throw UsageError("--add takes NAME=FILE");
      adds.emplace_back(add.substr(0, eq), add.substr(eq + 1));
    } else if (a == "--extract") {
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
  if (extract && !adds.empty())
    throw UsageError("--extract and --add do not go together");
  if ((extract || !adds.empty()) != !out.empty())
    throw UsageError("--extract NAME and --add NAME=FILE each need -o, and -o needs one of them");
  if (!adds.empty()) {
    AddResources(exe, adds, out);
    return 0;
  }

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
