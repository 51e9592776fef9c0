// System facts: the OS version, the kind of system, the user and its rights, the ANSI code
// page, the running executable and the critical-error mode.
//
// Every call is thread-safe. The host backend answers from the machine's host.ini.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct OsVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
};

// The true version (as RtlGetVersion gives it): 6.1 for Windows 7, 6.2 for 8, 10.0 for 10 and
// 11 (11 has builds from 22000 on).
OsVersion GetOsVersion();
// The program is 32-bit; this says whether the system under it is 64-bit.
bool Is64BitOperatingSystem();
// Whether the system is Wine rather than Windows.
bool IsWine();
uint16_t GetUserDefaultUILanguage();
std::u16string GetUserName();
// IsUserAnAdmin: whether this process runs with administrator rights (started elevated).
bool IsUserAnAdmin();
// The system's ANSI code page.
uint32_t GetACP();

// A calendar date and time of day (SYSTEMTIME without the day of the week).
struct LocalDateTime {
  uint16_t year = 0;
  uint16_t month = 0; // 1 to 12
  uint16_t day = 0;   // 1 to 31
  uint16_t hour = 0;  // 0 to 23
  uint16_t minute = 0;
  uint16_t second = 0;
};
// The current local time (GetLocalTime).
LocalDateTime GetLocalTime();

enum : uint32_t {
  SemFailCriticalErrors = 0x0001,
  SemNoOpenFileErrorBox = 0x8000,
};
// Sets the process's critical-error mode and returns the previous one.
uint32_t SetErrorMode(uint32_t mode);

} // namespace platform
