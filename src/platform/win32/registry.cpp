// Win32 backend of the registry: the Reg*W calls of advapi32.
//   [x] RegOpenKeyEx, RegCreateKeyEx, RegCloseKey        with the view a handle was opened in
//                                                        passed on to the keys below it
//   [x] RegQueryValueEx, RegSetValueEx, RegDeleteValue
//   [x] RegDeleteKeyEx, RegDeleteTree                    RegDeleteKeyExW, RegDeleteTreeW
//   [x] RegEnumKeyEx, RegEnumValue, RegQueryInfoKey
//   [x] ExpandEnvironmentStrings                         ExpandEnvironmentStringsW
#include "platform/registry.h"

#include "platform/errors.h"
#include "platform/win32/win_support.h"

#include <map>
#include <mutex>

namespace platform {
namespace {

constexpr uint32_t ViewFlags = KeyWow64_32Key | KeyWow64_64Key;
// Windows' longest key name is 255 characters, its longest value name 16383.
constexpr DWORD MaxKeyNameLength = 256;
constexpr DWORD MaxValueNameLength = 16384;

HKEY ToHkey(HKey key) {
  return reinterpret_cast<HKEY>(static_cast<uintptr_t>(key));
}
HKey FromHkey(HKEY key) {
  return static_cast<HKey>(reinterpret_cast<uintptr_t>(key));
}

// Windows resolves the view of each open from the flags of that call alone; the interface
// lets a handle carry its view to the keys opened through it, so the view of every handle
// this process opened is kept here.
std::mutex viewMutex;
std::map<HKEY, uint32_t> views;

uint32_t ViewFor(HKEY parent, uint32_t access) {
  if (access & ViewFlags)
    return access & ViewFlags;
  std::lock_guard lock(viewMutex);
  auto it = views.find(parent);
  return it == views.end() ? 0 : it->second;
}

void Remember(HKEY key, uint32_t view) {
  if (!view)
    return;
  std::lock_guard lock(viewMutex);
  views[key] = view;
}

} // namespace

uint32_t RegOpenKeyEx(HKey key, std::u16string_view subKey, uint32_t access, HKey& result) {
  HKEY parent = ToHkey(key);
  uint32_t view = ViewFor(parent, access);
  HKEY opened = nullptr;
  LSTATUS status = ::RegOpenKeyExW(parent, win32::Wide(subKey).c_str(), 0,
                                   (access & ~ViewFlags) | view, &opened);
  if (status != ERROR_SUCCESS)
    return static_cast<uint32_t>(status);
  Remember(opened, view);
  result = FromHkey(opened);
  return ErrorSuccess;
}

uint32_t RegCreateKeyEx(HKey key, std::u16string_view subKey, uint32_t access, HKey& result,
                        bool* created) {
  HKEY parent = ToHkey(key);
  uint32_t view = ViewFor(parent, access);
  HKEY opened = nullptr;
  DWORD disposition = 0;
  LSTATUS status =
      ::RegCreateKeyExW(parent, win32::Wide(subKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        (access & ~ViewFlags) | view, nullptr, &opened, &disposition);
  if (status != ERROR_SUCCESS)
    return static_cast<uint32_t>(status);
  Remember(opened, view);
  result = FromHkey(opened);
  if (created)
    *created = disposition == REG_CREATED_NEW_KEY;
  return ErrorSuccess;
}

uint32_t RegCloseKey(HKey key) {
  HKEY handle = ToHkey(key);
  {
    std::lock_guard lock(viewMutex);
    views.erase(handle);
  }
  return static_cast<uint32_t>(::RegCloseKey(handle));
}

uint32_t RegQueryValueEx(HKey key, std::u16string_view name, uint32_t* type, uint8_t* data,
                         uint32_t* size) {
  DWORD valueType = 0;
  DWORD valueSize = size ? *size : 0;
  LSTATUS status = ::RegQueryValueExW(ToHkey(key), win32::Wide(name).c_str(), nullptr, &valueType,
                                      data, size ? &valueSize : nullptr);
  if (type)
    *type = valueType;
  if (size)
    *size = valueSize;
  return static_cast<uint32_t>(status);
}

uint32_t RegSetValueEx(HKey key, std::u16string_view name, uint32_t type, const uint8_t* data,
                       uint32_t size) {
  return static_cast<uint32_t>(
      ::RegSetValueExW(ToHkey(key), win32::Wide(name).c_str(), 0, type, data, size));
}

uint32_t RegDeleteValue(HKey key, std::u16string_view name) {
  return static_cast<uint32_t>(::RegDeleteValueW(ToHkey(key), win32::Wide(name).c_str()));
}

uint32_t RegDeleteKeyEx(HKey key, std::u16string_view subKey, uint32_t view) {
  HKEY parent = ToHkey(key);
  return static_cast<uint32_t>(
      ::RegDeleteKeyExW(parent, win32::Wide(subKey).c_str(), ViewFor(parent, view), 0));
}

uint32_t RegDeleteTree(HKey key, std::u16string_view subKey) {
  std::wstring name = win32::Wide(subKey);
  return static_cast<uint32_t>(
      ::RegDeleteTreeW(ToHkey(key), name.empty() ? nullptr : name.c_str()));
}

uint32_t RegEnumKeyEx(HKey key, uint32_t index, std::u16string& name, uint32_t capacity) {
  wchar_t buffer[MaxKeyNameLength];
  DWORD length = capacity < MaxKeyNameLength ? capacity : MaxKeyNameLength;
  LSTATUS status =
      ::RegEnumKeyExW(ToHkey(key), index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
  if (status == ERROR_SUCCESS)
    name = win32::FromWide(buffer, length);
  return static_cast<uint32_t>(status);
}

uint32_t RegEnumValue(HKey key, uint32_t index, std::u16string& name, uint32_t* type,
                      std::vector<uint8_t>* data) {
  std::wstring buffer(MaxValueNameLength, L'\0');
  std::vector<uint8_t> bytes(data ? 256 : 0);
  for (;;) {
    DWORD nameLength = MaxValueNameLength;
    DWORD valueType = 0;
    DWORD size = static_cast<DWORD>(bytes.size());
    LSTATUS status =
        ::RegEnumValueW(ToHkey(key), index, buffer.data(), &nameLength, nullptr, &valueType,
                        data ? bytes.data() : nullptr, data ? &size : nullptr);
    if (status == ERROR_MORE_DATA && data && size > bytes.size()) {
      bytes.resize(size);
      continue;
    }
    if (status != ERROR_SUCCESS)
      return static_cast<uint32_t>(status);
    name = win32::FromWide(buffer.data(), nameLength);
    if (type)
      *type = valueType;
    if (data) {
      bytes.resize(size);
      *data = std::move(bytes);
    }
    return ErrorSuccess;
  }
}

uint32_t RegQueryInfoKey(HKey key, RegKeyInfo& info) {
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxValue = 0;
  FILETIME written{};
  LSTATUS status =
      ::RegQueryInfoKeyW(ToHkey(key), nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr,
                         &values, &maxValueName, &maxValue, nullptr, &written);
  if (status != ERROR_SUCCESS)
    return static_cast<uint32_t>(status);
  info.subKeys = subKeys;
  info.values = values;
  info.maxSubKeyLength = maxSubKey;
  info.maxValueNameLength = maxValueName;
  info.maxValueLength = maxValue;
  info.lastWriteTime = static_cast<int64_t>(win32::FromFileTime(written));
  return ErrorSuccess;
}

bool ExpandEnvironmentStrings(std::u16string_view source, std::u16string& expanded) {
  std::wstring text = win32::Wide(source);
  std::wstring buffer(text.size() + 64, L'\0');
  for (;;) {
    DWORD length =
        ::ExpandEnvironmentStringsW(text.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0)
      return false;
    if (length <= buffer.size()) {
      expanded = win32::FromWide(buffer.data(), length - 1); // the count includes the NUL
      return true;
    }
    buffer.resize(length);
  }
}

} // namespace platform
