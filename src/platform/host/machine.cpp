#include "platform/host/machine.h"

#include <cstdlib>

namespace platform::host {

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

} // namespace platform::host
