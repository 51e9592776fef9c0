// The emulated machine's folder: where it is and how a new one is laid out.
#include "platform/host/machine.h"

#include "platform/errors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::host {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// A drive link; an existing entry of that name is left alone (the user may have pointed the
// drive elsewhere).
bool MakeLink(const std::string& target, const std::string& link, std::string& error) {
  if (::symlink(target.c_str(), link.c_str()) == 0 || errno == EEXIST)
    return true;
  error = link + ": " + std::strerror(errno);
  return false;
}

} // namespace

std::string MachineRoot() {
  if (const char* root = std::getenv("SETUP_HOST_ROOT"); root && *root)
    return root;
  std::string data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    data = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    data = std::string(home) + "/.local/share";
  else
    data = "/tmp";
  return data + "/kova-setup/machine";
}

bool MakeDirectories(const std::string& path) {
  if (path.empty())
    return false;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode);
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash)))
    return false;
  return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool CreateMachine(const std::string& root, const HostConfig& config, bool writeConfig,
                   std::string& error) {
  const std::string c = root + "/drive_c/";
  const std::string profile = c + "Users/" + config.user + "/";
  const std::string folders[] = {
      c + "Program Files",
      c + "Program Files (x86)",
      c + "ProgramData/Microsoft/Windows/Start Menu/Programs",
      c + "Users/Public/Desktop",
      c + "Windows/System32",
      c + "Windows/SysWOW64",
      c + "Windows/Temp",
      profile + "Desktop",
      profile + "Documents",
      profile + "AppData/Local/Temp",
      profile + "AppData/Roaming/Microsoft/Windows/Start Menu/Programs",
  };
  for (const auto& folder : folders) {
    if (!MakeDirectories(folder)) {
      error = folder + ": " + std::strerror(errno);
      return false;
    }
  }
  if ((writeConfig || !Exists(root + "/host.ini")) && !SaveHostConfig(root, config)) {
    error = root + "/host.ini: " + std::strerror(errno);
    return false;
  }
  // dosdevices marks a finished machine (EnsureMachine), so it appears complete with its
  // links in one rename; a process that loses the race to another keeps the winner's.
  const std::string devices = root + "/dosdevices";
  if (Exists(devices))
    return MakeLink("../drive_c", devices + "/c:", error) && MakeLink("/", devices + "/z:", error);
  const std::string staging = devices + ".new." + std::to_string(::getpid());
  if (!MakeDirectories(staging)) {
    error = staging + ": " + std::strerror(errno);
    return false;
  }
  bool linked =
      MakeLink("../drive_c", staging + "/c:", error) && MakeLink("/", staging + "/z:", error);
  if (linked && ::rename(staging.c_str(), devices.c_str()) == 0)
    return true;
  int cause = errno;
  ::unlink((staging + "/c:").c_str());
  ::unlink((staging + "/z:").c_str());
  ::rmdir(staging.c_str());
  if (!linked)
    return false;
  if (Exists(devices))
    return true;
  error = devices + ": " + std::strerror(cause);
  return false;
}

bool EnsureMachine() {
  std::string root = MachineRoot();
  if (Exists(root + "/dosdevices"))
    return true;
  // host.ini may already be there (written by hand before first use): honour it.
  std::string error;
  if (CreateMachine(root, LoadHostConfig(), false, error))
    return true;
  SetLastError(ErrorAccessDenied);
  return false;
}

} // namespace platform::host
