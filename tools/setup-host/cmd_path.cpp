// setup-host path: the machine's path mapping, in both directions.
#include "command.h"
#include "platform/errors.h"
#include "platform/host/path_mapping.h"
#include "platform/text.h"

#include <cstdio>

namespace setup_host {
namespace {

const char* const usage = "usage: setup-host path WINPATH\n"
                          "       setup-host path --windows LINUXPATH\n\n"
                          "Prints the Linux path that a Windows path of the machine maps to\n"
                          "(names resolved ignoring case, as Windows does), or the Windows path\n"
                          "of a Linux path (Z:\\... unless it lies on another drive).\n";

} // namespace

int CmdPath(const Args& args) {
  if (IsHelp(args)) {
    std::fputs(usage, stdout);
    return 0;
  }
  bool toWindows = !args.empty() && args[0] == "--windows";
  if (args.size() != (toWindows ? 2u : 1u))
    throw UsageError(toWindows ? "--windows takes one Linux path" : "expected one Windows path");
  const std::string& path = args.back();
  if (toWindows) {
    std::u16string windows;
    if (!platform::host::MapToWindowsPath(path, windows))
      throw ToolError(path + ": " +
                      platform::Utf16ToUtf8(platform::SysErrorMessage(platform::GetLastError())));
    PrintLine(windows);
    return 0;
  }
  std::u16string windows;
  if (!platform::TryUtf8ToUtf16(path, windows))
    throw UsageError("the path is not valid UTF-8");
  std::string hostPath;
  // Where a path lies, however long: the limit is the file calls' business.
  if (!platform::host::MapToHostPath(windows, hostPath, platform::host::NoLengthLimit))
    throw ToolError(path + ": " +
                    platform::Utf16ToUtf8(platform::SysErrorMessage(platform::GetLastError())));
  std::printf("%s\n", hostPath.c_str());
  return 0;
}

} // namespace setup_host
