// host.ini: what the emulated machine decides instead of a real system. Host backend only.
//
//   [Machine]
//   Windows=10            ; 7, 8, 10 or 11
//   Build=19045           ; the OS build number reported with the version
//   User=user             ; the interactive user's name (and profile folder)
//   Admin=1               ; 1: the user is an administrator, 0: a standard user
//   Elevated=0            ; 1: an administrator's processes start elevated (no UAC); 0: they
//                         ; start with the user's filtered rights and only "runas" elevates
//   Elevation=accept      ; what the elevation prompt answers: accept or refuse
//   UILanguage=1033       ; the user's UI language id (decimal)
//   AnsiCodePage=1252     ; the system ANSI code page
//   Dark=0                ; 1: apps use the dark theme
//   Dpi=96                ; the screen's pixels per inch: 96, 120, 144 or 192
//
// A missing file or key gives the default above. Reading never fails; a malformed value is
// taken as missing. The file is plain ASCII/UTF-8.
#pragma once

#include <string>

namespace platform::host {

struct HostConfig {
  int windows = 10;
  int build = 19045;
  std::string user = "user";
  bool admin = true;
  // Only with admin: every process starts elevated, as on a machine without UAC.
  bool elevated = false;
  bool elevationAccepted = true;
  unsigned uiLanguage = 1033;
  unsigned ansiCodePage = 1252;
  bool dark = false;
  int dpi = 96;
};

// Whether a PPI is one the machine's screen can have.
bool IsValidMachineDpi(int dpi);

// The build a Windows version reports when host.ini names none that fits it:
// 7 -> 7601, 8 -> 9200, 10 -> 19045, 11 -> 22631.
int DefaultBuild(int windows);

// Reads MachineRoot()/host.ini (defaults where missing).
HostConfig LoadHostConfig();
// Writes host.ini into the given machine root (atomically: a new file, then a rename).
bool SaveHostConfig(const std::string& machineRoot, const HostConfig& config);

} // namespace platform::host
