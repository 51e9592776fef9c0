// The emulated Windows machine's folder on the Linux host. Host backend only: nothing in
// core or above includes this header.
#pragma once

#include <string>

namespace platform::host {

// The machine root: $SETUP_HOST_ROOT, else ${XDG_DATA_HOME:-$HOME/.local/share}/kova-setup/machine.
// Read on every call so that tests and setup-host --root can switch machines.
std::string MachineRoot();

} // namespace platform::host
