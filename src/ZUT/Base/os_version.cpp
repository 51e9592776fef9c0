#include "ZUT/Base/os_version.h"

#include "platform/system.h"

namespace zut {
namespace {
bool AtLeast(uint32_t major, uint32_t minor) {
  platform::OsVersion v = platform::GetOsVersion();
  return v.major > major || (v.major == major && v.minor >= minor);
}
} // namespace

bool IsWin8OrLater() {
  return AtLeast(6, 2);
}

bool IsWin10OrLater() {
  return AtLeast(10, 0);
}

bool IsWin11OrLater() {
  platform::OsVersion v = platform::GetOsVersion();
  return v.major > 10 || (v.major == 10 && v.build >= 22000);
}

} // namespace zut
