// Win32 backend of the system facts.
//   [x] GetOsVersion              RtlGetVersion (GetVersionEx lies to unmanifested programs)
//   [x] Is64BitOperatingSystem    IsWow64Process on the own process
//   [x] IsWine                    ntdll's wine_get_version export
//   [x] GetUserDefaultUILanguage, GetUserName, GetACP, GetLocalTime, SetErrorMode
//   [x] IsUserAnAdmin             CheckTokenMembership with the Administrators group, which
//                                 is deny-only in a filtered (non-elevated) token
#include "platform/system.h"

#include "platform/win32/win_support.h"

namespace platform {
namespace {

FARPROC NtdllExport(const char* name) {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll ? ::GetProcAddress(ntdll, name) : nullptr;
}

} // namespace

OsVersion GetOsVersion() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  auto rtlGetVersion =
      reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void (*)()>(NtdllExport("RtlGetVersion")));
  if (!rtlGetVersion || rtlGetVersion(&info) != 0)
    return {};
  return {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
}

bool Is64BitOperatingSystem() {
  BOOL wow64 = FALSE;
  return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

bool IsWine() {
  return NtdllExport("wine_get_version") != nullptr;
}

uint16_t GetUserDefaultUILanguage() {
  return ::GetUserDefaultUILanguage();
}

std::u16string GetUserName() {
  wchar_t buffer[UNLEN + 1];
  DWORD size = UNLEN + 1;
  if (!::GetUserNameW(buffer, &size))
    return {};
  return win32::FromWide(buffer);
}

bool IsUserAnAdmin() {
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!::AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
    return false;
  BOOL member = FALSE;
  if (!::CheckTokenMembership(nullptr, administrators, &member))
    member = FALSE;
  ::FreeSid(administrators);
  return member;
}

uint32_t GetACP() {
  return ::GetACP();
}

LocalDateTime GetLocalTime() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

uint32_t SetErrorMode(uint32_t mode) {
  return ::SetErrorMode(mode);
}

} // namespace platform
