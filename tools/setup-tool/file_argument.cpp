// Files named on setup-tool's command line.
#include "ZUT/Base/streams.h"
#include "command.h"
#include "package_input.h"
#include "platform/text.h"

#include <climits>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace setup_tool {

std::u16string FileArgument(const std::string& argument) {
  std::u16string path;
  if (!platform::TryUtf8ToUtf16(argument, path))
    throw UsageError("file name is not valid UTF-8: " + argument);
  bool windowsPath =
      path.starts_with(u"\\\\") ||
      (path.size() >= 2 && path[1] == u':' &&
       ((path[0] >= u'a' && path[0] <= u'z') || (path[0] >= u'A' && path[0] <= u'Z')));
  if (path.empty() || path[0] == u'/' || windowsPath)
    return path;
  // The platform layer takes absolute paths only; a relative one is meant from here.
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd))
    throw ToolError(argument + ": the current folder cannot be determined");
  return platform::Utf8ToUtf16(std::string(cwd) + "/") + path;
}

void WriteFileAtomically(const std::string& out, const std::string& bytes) {
  std::filesystem::path target = std::filesystem::absolute(out);
  std::filesystem::path partial = target;
  partial += ".partial";
  try {
    {
      TFileStream file(HostPath(partial), fmCreate);
      file.WriteBuffer(bytes.data(), bytes.size());
    }
    std::filesystem::rename(partial, target);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    throw;
  }
}

} // namespace setup_tool
