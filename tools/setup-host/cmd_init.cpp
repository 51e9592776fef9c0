// setup-host init: creates the emulated machine, or completes an existing one, and writes
// host.ini from the options.
#include "ZUT/Base/exceptions.h"
#include "command.h"
#include "platform/errors.h"
#include "platform/host/default_registry.h"
#include "platform/host/host_config.h"
#include "platform/host/machine.h"
#include "platform/host/ui_protocol.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <cstdio>

namespace setup_host {
namespace {

const char* const usage =
    "usage: setup-host init [--windows 7|8|10|11] [--user NAME] [--no-admin | --elevated]\n"
    "                       [--refuse-elevation] [--ui-language LANGID] [--dark]\n"
    "                       [--dpi 96|120|144|192]\n\n"
    "Creates the machine in the root with the folders of a Windows x64 machine with one user,\n"
    "the drive links (C: and Z: for /) and host.ini. On an existing machine it adds what is\n"
    "missing, keeps every file and rewrites host.ini from the options (defaults: Windows 10,\n"
    "user \"user\", an administrator under UAC, elevation accepted, UI language 1033, light\n"
    "theme, 96 PPI); the windows open on the machine follow a change of the theme or PPI. Under "
    "UAC the user's programs start non-elevated and \"runas\" elevates them after\n"
    "the prompt; --elevated starts every program elevated, as without UAC; --no-admin makes the\n"
    "user a standard user.\n";

unsigned Number(const std::string& option, const std::string& text, unsigned max) {
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos || std::stoul(text) > max)
    throw UsageError(option + ": not a valid number: " + text);
  return static_cast<unsigned>(std::stoul(text));
}

} // namespace

int CmdInit(const Args& args) {
  if (IsHelp(args)) {
    std::fputs(usage, stdout);
    return 0;
  }
  platform::host::HostConfig config;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--windows") {
      const std::string& v = OptionValue(args, i);
      if (v != "7" && v != "8" && v != "10" && v != "11")
        throw UsageError("--windows must be 7, 8, 10 or 11, not " + v);
      config.windows = std::stoi(v);
      config.build = platform::host::DefaultBuild(config.windows);
    } else if (a == "--user") {
      const std::string& v = OptionValue(args, i);
      // The name becomes a folder name on both sides.
      if (v.empty() || v == "." || v == ".." ||
          v.find_first_of("/\\<>:\"|?*") != std::string::npos || v.back() == ' ' || v.back() == '.')
        throw UsageError("--user: not a valid user name: " + v);
      for (unsigned char c : v)
        if (c < 32)
          throw UsageError("--user: not a valid user name: " + v);
      config.user = v;
    } else if (a == "--no-admin") {
      config.admin = false;
    } else if (a == "--elevated") {
      config.elevated = true;
    } else if (a == "--refuse-elevation") {
      config.elevationAccepted = false;
    } else if (a == "--ui-language") {
      config.uiLanguage = Number(a, OptionValue(args, i), 0xFFFF);
    } else if (a == "--dark") {
      config.dark = true;
    } else if (a == "--dpi") {
      const std::string& v = OptionValue(args, i);
      unsigned dpi = Number(a, v, 1000);
      if (!platform::host::IsValidMachineDpi(static_cast<int>(dpi)))
        throw UsageError("--dpi must be 96, 120, 144 or 192, not " + v);
      config.dpi = static_cast<int>(dpi);
    } else {
      throw UsageError("unknown option " + a);
    }
  }
  if (config.elevated && !config.admin)
    throw UsageError("--elevated and --no-admin exclude each other: only an administrator's "
                     "programs start elevated");
  std::string root = platform::host::MachineRoot();
  platform::host::HostConfig before = platform::host::LoadHostConfig();
  std::string error;
  if (!platform::host::CreateMachine(root, config, true, error))
    throw ToolError(error);
  if (!platform::host::EnsureDefaultRegistry())
    throw ToolError(root + ": cannot create the registry: " +
                    platform::Utf16ToUtf8(zut::SysErrorMessage(platform::GetLastError())));
  // The registry keeps its own copy of the theme, which programs read as on Windows.
  platform::HKey key{};
  uint32_t status =
      platform::RegCreateKeyEx(platform::HKeyCurrentUser,
                               u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                               platform::KeyWrite, key, nullptr);
  if (status == platform::ErrorSuccess) {
    status = platform::RegWriteDword(key, u"AppsUseLightTheme", config.dark ? 0 : 1);
    if (status == platform::ErrorSuccess)
      status = platform::RegWriteDword(key, u"SystemUsesLightTheme", config.dark ? 0 : 1);
    platform::RegCloseKey(key);
  }
  if (status != platform::ErrorSuccess)
    throw ToolError(root + ": cannot set the theme in the registry: " +
                    platform::Utf16ToUtf8(zut::SysErrorMessage(status)));
  if ((before.dark != config.dark || before.dpi != config.dpi) &&
      !platform::host::BroadcastUiSettingsChange())
    throw ToolError(root + ": cannot tell the open windows of the change: " +
                    platform::Utf16ToUtf8(zut::SysErrorMessage(platform::GetLastError())));
  std::printf("%s\n", root.c_str());
  return 0;
}

} // namespace setup_host
