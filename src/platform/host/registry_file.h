// One registry hive in memory and in Wine's text format ("WINE REGISTRY Version 2"), so that
// the emulated machine's system.reg, user.reg and userdef.reg open with Wine's tools as well.
// Host backend only.
//
//   [Software\\Vendor\\Key] 1700000000        key path relative to the hive, seconds since 1970
//   #time=1d9f3c2a1b4e000                     modification time, FILETIME ticks in hex
//   @="default value"                         strings escape \\ and \" and non-ASCII as \x263a
//   "Count"=dword:0000002a
//   "Data"=hex:01,02,...,\                    long hex data continues on the next line
//     03,04
//   "Path"=str(2):"%SystemRoot%"              expandable and multi-strings: str(2), str(7)
//   "Raw"=hex(b):2a,00,00,00,00,00,00,00      everything else as hex(type)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::host {

// Registry names compare as Windows compares them: code unit by code unit after upper-casing.
int CompareRegistryNames(std::u16string_view a, std::u16string_view b);

struct RegistryValue {
  std::u16string name; // empty: the default value
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

struct RegistryKey {
  std::u16string name;
  int64_t modified = 0;              // FILETIME ticks
  std::vector<std::string> options;  // other "#..." lines of the key (Wine's #class, #link), kept
  std::vector<RegistryValue> values; // in creation order
  std::vector<std::unique_ptr<RegistryKey>> subkeys; // sorted by CompareRegistryNames

  RegistryKey* FindSubkey(std::u16string_view subName) const;
  RegistryKey& AddSubkey(std::u16string_view subName, int64_t now); // or the existing one
  bool RemoveSubkey(std::u16string_view subName);
  RegistryValue* FindValue(std::u16string_view valueName);
  const RegistryValue* FindValue(std::u16string_view valueName) const;
};

// The current time as FILETIME ticks.
int64_t RegistryNow();

struct RegistryParseError {
  size_t line = 0;
  std::string cause;
};

// Reads a hive file's text into `root` (which must be empty). False with the line and cause of
// the first damage found; `root` is then left partly filled and must not be saved.
bool ParseRegistryFile(std::string_view text, RegistryKey& root, RegistryParseError& error);

// Writes the hive in Wine's format. `relativeTo` is the hive's place in the registry as Wine
// names it ("\\Machine", "\\User\\S-1-5-21-...", "\\User\\.Default").
std::string FormatRegistryFile(const RegistryKey& root, std::u16string_view relativeTo);

} // namespace platform::host
