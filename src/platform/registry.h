// The registry: keys with 32/64-bit views, typed values, enumeration, environment expansion.
//
// Windows semantics on every backend. As Windows' registry functions do, the Reg* calls return
// a Windows error code (ErrorSuccess on success) instead of setting the last error, and never
// throw: ErrorFileNotFound for a missing key or value, ErrorAccessDenied for a write through a
// handle opened for reading or for deleting a key that has subkeys, ErrorMoreData when a buffer
// is too small, ErrorNoMoreItems at the end of an enumeration, ErrorKeyDeleted for a handle
// whose key was deleted meanwhile, ErrorRegistryCorrupt when the stored registry is damaged.
//
// Views: the program is 32-bit, so on a 64-bit system the predefined roots open the 32-bit view,
// in which HKLM\Software\X is HKLM\Software\Wow6432Node\X (except the keys Windows shares
// between the views, such as ProfileList). KeyWow64_64Key or KeyWow64_32Key in `access` choose a
// view; a handle keeps the view it was opened with for the keys opened through it.
//
// Threads: every call is thread-safe. A handle may be used from any thread and is closed once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class HKey : uintptr_t {};
inline constexpr HKey HKeyClassesRoot{0x80000000u};
inline constexpr HKey HKeyCurrentUser{0x80000001u};
inline constexpr HKey HKeyLocalMachine{0x80000002u};
inline constexpr HKey HKeyUsers{0x80000003u};

// Value types.
enum : uint32_t {
  RegNone = 0,
  RegSz = 1,
  RegExpandSz = 2,
  RegBinary = 3,
  RegDword = 4,
  RegDwordBigEndian = 5,
  RegLink = 6,
  RegMultiSz = 7,
  RegQword = 11,
};

// Access rights and view flags.
enum : uint32_t {
  KeyQueryValue = 0x0001,
  KeySetValue = 0x0002,
  KeyCreateSubKey = 0x0004,
  KeyEnumerateSubKeys = 0x0008,
  KeyNotify = 0x0010,
  KeyWow64_64Key = 0x0100,
  KeyWow64_32Key = 0x0200,
  KeyDelete = 0x00010000,
  KeyRead = 0x00020019,
  KeyWrite = 0x00020006,
  KeyAllAccess = 0x000F003F,
};

uint32_t RegOpenKeyEx(HKey key, std::u16string_view subKey, uint32_t access, HKey& result);
// Opens the key, creating it and any missing parents; `created` tells which happened.
uint32_t RegCreateKeyEx(HKey key, std::u16string_view subKey, uint32_t access, HKey& result,
                        bool* created = nullptr);
uint32_t RegCloseKey(HKey key);

// The value's type and data. With `data` null only the size (bytes) is returned; when *size is
// too small, ErrorMoreData and *size is the size needed. An empty name is the default value.
uint32_t RegQueryValueEx(HKey key, std::u16string_view name, uint32_t* type, uint8_t* data,
                         uint32_t* size);
uint32_t RegSetValueEx(HKey key, std::u16string_view name, uint32_t type, const uint8_t* data,
                       uint32_t size);
uint32_t RegDeleteValue(HKey key, std::u16string_view name);

// Deletes a key without subkeys (ErrorAccessDenied when it has some). `view` is
// KeyWow64_32Key, KeyWow64_64Key or 0 for the handle's view.
uint32_t RegDeleteKeyEx(HKey key, std::u16string_view subKey, uint32_t view = 0);
// Deletes the key with all its subkeys and values; an empty subKey deletes the key's
// contents but keeps the key.
uint32_t RegDeleteTree(HKey key, std::u16string_view subKey);

// Subkeys come in the registry's order (names sorted case-insensitively), values in the order
// they were created. `capacity` is the caller's name buffer in characters including the
// terminating NUL, as Windows counts it: a longer name gives ErrorMoreData.
uint32_t RegEnumKeyEx(HKey key, uint32_t index, std::u16string& name,
                      uint32_t capacity = UINT32_MAX);
uint32_t RegEnumValue(HKey key, uint32_t index, std::u16string& name, uint32_t* type = nullptr,
                      std::vector<uint8_t>* data = nullptr);

struct RegKeyInfo {
  uint32_t subKeys = 0;
  uint32_t values = 0;
  uint32_t maxSubKeyLength = 0;    // characters, without NUL
  uint32_t maxValueNameLength = 0; // characters, without NUL
  uint32_t maxValueLength = 0;     // bytes
  int64_t lastWriteTime = 0;       // FILETIME ticks (100 ns since 1601)
};
uint32_t RegQueryInfoKey(HKey key, RegKeyInfo& info);

// Closes the key it holds when it leaves scope. Ref() is the out-parameter of the open calls.
class RegKeyHolder {
public:
  RegKeyHolder() = default;
  ~RegKeyHolder() {
    if (key_ != HKey{})
      RegCloseKey(key_);
  }
  RegKeyHolder(const RegKeyHolder&) = delete;
  RegKeyHolder& operator=(const RegKeyHolder&) = delete;
  HKey& Ref() { return key_; }
  HKey Get() const { return key_; }

private:
  HKey key_{};
};

// Conveniences over the calls above.
struct RegValue {
  uint32_t type = RegNone;
  std::vector<uint8_t> data;
};
uint32_t RegReadValue(HKey key, std::u16string_view name, RegValue& value);
// A REG_SZ or REG_EXPAND_SZ value as stored (variables not expanded), up to its first NUL;
// ErrorUnsupportedType for other types.
uint32_t RegReadString(HKey key, std::u16string_view name, std::u16string& value);
// A REG_DWORD value; ErrorUnsupportedType for other types or sizes.
uint32_t RegReadDword(HKey key, std::u16string_view name, uint32_t& value);
// Writes a string value (RegSz or RegExpandSz) with its terminating NUL.
uint32_t RegWriteString(HKey key, std::u16string_view name, std::u16string_view value,
                        uint32_t type = RegSz);
uint32_t RegWriteDword(HKey key, std::u16string_view name, uint32_t value);

// Value data encodings: UTF-16LE with a terminating NUL; a multi-string is each string with
// its NUL and one more NUL at the end (reading stops at the first empty string).
std::vector<uint8_t> StringToRegData(std::u16string_view text);
std::vector<uint8_t> MultiStringToRegData(const std::vector<std::u16string>& strings);
std::u16string RegDataToString(const std::vector<uint8_t>& data);
std::vector<std::u16string> RegDataToMultiString(const std::vector<uint8_t>& data);
// Every string of a multi-string, empty ones included (as PendingFileRenameOperations holds
// them: an empty target means "delete"), for showing the value as it is stored.
std::vector<std::u16string> RegDataToEveryString(const std::vector<uint8_t>& data);

// Replaces each %NAME% whose variable is set (names compare case-insensitively) by its value,
// as ExpandEnvironmentStrings does; unknown variables stay as written. The variables are the
// process environment Windows builds at logon from the registry (system, user and volatile
// environment, the program folders of this 32-bit process, the profile folders). False with
// the last error set when the registry cannot be read.
bool ExpandEnvironmentStrings(std::u16string_view source, std::u16string& expanded);

} // namespace platform
