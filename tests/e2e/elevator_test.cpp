// The demo's Elevator.exe records the switch text of every call in the emulated registry.
#include "platform/errors.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "support/temp_machine.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace platform;

namespace {

std::vector<std::u16string> RecordedCalls() {
  RegKeyHolder key;
  RegValue value;
  if (RegOpenKeyEx(HKeyCurrentUser, u"Software\\KOVA", KeyRead, key.Ref()) != ErrorSuccess ||
      RegReadValue(key.Get(), u"ElevatorCalls", value) != ErrorSuccess)
    return {};
  EXPECT_EQ(value.type, static_cast<uint32_t>(RegMultiSz));
  return RegDataToMultiString(value.data);
}

TEST(Elevator, RecordsTheSwitchTextOfEachCallInOrder) {
  TempMachine machine;
  std::filesystem::path folder = machine.DriveC() + "/Program Files/KOVA";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(std::string(std::getenv("KOVA_BIN_DIR")) + "/Elevator.exe",
                             folder / "Elevator.exe");
  // Unquoted program path with a blank, followed directly by the switch texts, as the
  // integration step starts it.
  for (std::u16string switches :
       {u" /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2 /REG_UI", u" /REG=U", u""}) {
    auto process = CreateProcess(u"C:\\Program Files\\KOVA\\Elevator.exe" + switches);
    ASSERT_TRUE(process) << GetLastError();
    ASSERT_EQ(WaitForSingleObject(*process, 20000), WaitObject0);
    uint32_t code = 1;
    process->GetExitCode(code);
    EXPECT_EQ(code, 0u);
  }
  EXPECT_EQ(RecordedCalls(),
            (std::vector<std::u16string>{u"/REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2 /REG_UI",
                                         u"/REG=U", u"(none)"}));
}

} // namespace
