// setup-host hold: keeps a file open with a share mode, as another program would, so that
// sharing violations and locked targets can be run for real.
#include "command.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/host/errno_map.h"
#include "platform/host/path_mapping.h"
#include "platform/host/share_table.h"
#include "platform/text.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace setup_host {
namespace {

const char* const usage =
    "usage: setup-host hold PATH --share none|read|read-delete|running\n"
    "                       [--access read|read-write] [--seconds N]\n\n"
    "Opens the existing file PATH (a Windows or a Linux path) with that share mode and the\n"
    "access (default read), prints \"holding PATH\" and keeps it open until killed or for N\n"
    "seconds. Meanwhile every program of the machine sees the file held. \"running\" holds it\n"
    "as a running program holds its executable: it can be read and renamed, but neither\n"
    "written nor deleted (access is read).\n";

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) {
  stopRequested = 1;
}

} // namespace

int CmdHold(const Args& args) {
  if (IsHelp(args)) {
    std::fputs(usage, stdout);
    return 0;
  }
  std::string path, share, access = "read";
  long seconds = -1;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& { return OptionValue(args, i); };
    if (a == "--share")
      share = value();
    else if (a == "--access")
      access = value();
    else if (a == "--seconds") {
      const std::string& v = value();
      if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError("--seconds: not a number: " + v);
      seconds = std::stol(v);
    } else if (!a.empty() && a[0] == '-' && a.size() > 1 && a[1] == '-')
      throw UsageError("unknown option " + a);
    else if (path.empty())
      path = a;
    else
      throw UsageError("more than one path");
  }
  if (path.empty())
    throw UsageError("expected the path of a file");
  uint32_t shareMode = 0;
  if (share == "running")
    ;
  else if (share == "none")
    shareMode = platform::FileShareNone;
  else if (share == "read")
    shareMode = platform::FileShareRead;
  else if (share == "read-delete")
    shareMode = platform::FileShareRead | platform::FileShareDelete;
  else
    throw UsageError("--share must be none, read, read-delete or running");
  uint32_t accessMode;
  if (access == "read")
    accessMode = platform::GenericRead;
  else if (access == "read-write")
    accessMode = platform::GenericRead | platform::GenericWrite;
  else
    throw UsageError("--access must be read or read-write");
  std::u16string windows;
  if (!platform::TryUtf8ToUtf16(path, windows))
    throw UsageError("the path is not valid UTF-8");
  auto failure = [&path] {
    return ToolError(path + ": " +
                     platform::Utf16ToUtf8(platform::SysErrorMessage(platform::GetLastError())));
  };
  platform::FileHandle file = platform::InvalidFileHandle;
  platform::host::ShareAccess image;
  if (share == "running") {
    std::string hostPath;
    struct stat st;
    if (!platform::host::MapToHostPath(windows, hostPath))
      throw failure();
    if (::stat(hostPath.c_str(), &st) != 0) {
      platform::host::SetLastErrorFromErrno(hostPath);
      throw failure();
    }
    if (!S_ISREG(st.st_mode)) {
      platform::SetLastError(platform::ErrorAccessDenied);
      throw failure();
    }
    if (!image.AcquireImage(st))
      throw failure();
  } else {
    file = platform::CreateFile(windows, accessMode, shareMode,
                                platform::CreationDisposition::OpenExisting);
    if (file == platform::InvalidFileHandle)
      throw failure();
  }
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  std::printf("holding %s\n", path.c_str());
  std::fflush(stdout);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds < 0 ? 0 : seconds);
  while (!stopRequested && (seconds < 0 || std::chrono::steady_clock::now() < end))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (file != platform::InvalidFileHandle)
    platform::CloseHandle(file);
  return 0;
}

} // namespace setup_host
