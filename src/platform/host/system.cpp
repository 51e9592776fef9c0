// Host backend of the system facts: the machine's host.ini and the process environment.
#include "platform/system.h"

#include "platform/host/host_config.h"
#include "platform/host/path_mapping.h"
#include "platform/text.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits.h>
#include <unistd.h>

namespace platform {
namespace {
std::atomic<uint32_t> errorMode{0};
} // namespace

OsVersion GetOsVersion() {
  host::HostConfig config = host::LoadHostConfig();
  OsVersion version;
  switch (config.windows) {
  case 7:
    version = {6, 1, 0};
    break;
  case 8:
    version = {6, 2, 0};
    break;
  default:
    version = {10, 0, 0};
    break;
  }
  // A build that does not belong to the version (host.ini edited by hand) gives way to the
  // version's own, so that "11" never reports a Windows 10 build and the reverse.
  int build = config.build;
  bool fits = config.windows == 11   ? build >= 22000
              : config.windows == 10 ? build >= 10240 && build < 22000
              : config.windows == 8  ? build >= 9200 && build < 10240
                                     : build >= 7600 && build < 9200;
  version.build = static_cast<uint32_t>(fits ? build : host::DefaultBuild(config.windows));
  return version;
}

bool Is64BitOperatingSystem() {
  return true;
}

bool IsWine() {
  return false;
}

uint16_t GetUserDefaultUILanguage() {
  return static_cast<uint16_t>(host::LoadHostConfig().uiLanguage);
}

std::u16string GetUserName() {
  return Utf8ToUtf16(host::LoadHostConfig().user);
}

bool IsUserAnAdmin() {
  // As under UAC, an administrator's processes start with the filtered rights of a standard
  // user, and the query answers for this process, not for the account: it is elevated when it
  // was started through the "runas" verb or by an elevated process, which the environment
  // carries. A machine without UAC (Elevated=1) starts every administrator's process elevated.
  const host::HostConfig config = host::LoadHostConfig();
  const char* elevated = std::getenv("SETUP_HOST_ELEVATED");
  return (config.admin && config.elevated) || (elevated && std::strcmp(elevated, "1") == 0);
}

uint32_t GetACP() {
  return host::LoadHostConfig().ansiCodePage;
}

LocalDateTime GetLocalTime() {
  // The machine's clock is the Linux host's, in its time zone.
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  ::localtime_r(&now, &parts);
  LocalDateTime result;
  result.year = static_cast<uint16_t>(parts.tm_year + 1900);
  result.month = static_cast<uint16_t>(parts.tm_mon + 1);
  result.day = static_cast<uint16_t>(parts.tm_mday);
  result.hour = static_cast<uint16_t>(parts.tm_hour);
  result.minute = static_cast<uint16_t>(parts.tm_min);
  // A leap second (60) is shown as the second before it, as Windows does.
  result.second = static_cast<uint16_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
  return result;
}

uint32_t SetErrorMode(uint32_t mode) {
  // No dialog can come up on this backend; the mode is kept so that callers that save and
  // restore it see Windows' behaviour.
  return errorMode.exchange(mode);
}

} // namespace platform
