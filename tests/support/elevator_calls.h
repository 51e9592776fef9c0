// What the demo's Elevator.exe stand-in was asked to do: it records the switch text of each
// call it receives in HKCU\Software\KOVA\ElevatorCalls of the current machine.
#pragma once

#include "platform/errors.h"
#include "platform/registry.h"

#include <string>
#include <vector>

namespace test_support {

// The recorded switch texts, one per call, oldest first; empty when it never ran.
inline std::vector<std::u16string> ElevatorCalls() {
  platform::RegKeyHolder key;
  platform::RegValue value;
  if (platform::RegOpenKeyEx(platform::HKeyCurrentUser, u"Software\\KOVA", platform::KeyRead,
                             key.Ref()) != platform::ErrorSuccess ||
      platform::RegReadValue(key.Get(), u"ElevatorCalls", value) != platform::ErrorSuccess)
    return {};
  return platform::RegDataToMultiString(value.data);
}

} // namespace test_support
