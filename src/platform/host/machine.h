// The emulated Windows machine's folder on the Linux host. Host backend only: nothing in
// core or above includes this header.
//
// Layout (a Wine prefix, so that Wine's own tools can open it):
//   drive_c/              drive C: with the folders of a Windows 10 x64 machine and one user
//   dosdevices/c:         -> ../drive_c
//   dosdevices/z:         -> /        (every Linux path is reachable as Z:\...)
//   host.ini              what the emulation decides (host_config.h)
//   handles.lock          the open-handle table behind share modes (share_table.h)
//   *.log                 the machine's logs (machine_log.h)
// The registry files (system.reg, user.reg, userdef.reg) belong to the registry service.
#pragma once

#include "platform/host/host_config.h"

#include <string>

namespace platform::host {

// The machine root: $SETUP_HOST_ROOT, else ${XDG_DATA_HOME:-$HOME/.local/share}/kova-setup/machine.
// Read on every call so that tests and setup-host --root can switch machines.
std::string MachineRoot();

// Creates whatever is missing of the layout above in root, for the user config.user; parts
// that exist are kept. host.ini is written when writeConfig is set or when it is missing.
// False with a message naming the path and the cause on failure.
bool CreateMachine(const std::string& root, const HostConfig& config, bool writeConfig,
                   std::string& error);

// First use: creates the default machine at MachineRoot() when it has no dosdevices folder
// yet. Safe when several processes start at once. False (with ErrorAccessDenied) when the
// machine cannot be created.
bool EnsureMachine();

// mkdir -p with mode 0755; true when the folder exists afterwards.
bool MakeDirectories(const std::string& path);

} // namespace platform::host
