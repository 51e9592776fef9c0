// What the demo's stand-in programs were asked to do: Elevator.exe records the switch text of
// each call it receives in HKCU\Software\KOVA\ElevatorCalls of the current machine,
// AddonsSetup.exe in HKCU\Software\KOVA\AddonsSetupCalls.
#pragma once

#include "platform/errors.h"
#include "platform/registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// The switch texts recorded in that value, one per call, oldest first; empty when the program
// never ran.
inline std::vector<std::u16string> RecordedCalls(std::u16string_view valueName) {
  platform::RegKeyHolder key;
  platform::RegValue value;
  if (platform::RegOpenKeyEx(platform::HKeyCurrentUser, u"Software\\KOVA", platform::KeyRead,
                             key.Ref()) != platform::ErrorSuccess ||
      platform::RegReadValue(key.Get(), valueName, value) != platform::ErrorSuccess)
    return {};
  return platform::RegDataToMultiString(value.data);
}

inline std::vector<std::u16string> ElevatorCalls() {
  return RecordedCalls(u"ElevatorCalls");
}

inline std::vector<std::u16string> AddonsSetupCalls() {
  return RecordedCalls(u"AddonsSetupCalls");
}

} // namespace test_support
