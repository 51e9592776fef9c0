// The uninstall record: "Uninstall.exe" (a copy of the running setup) and the data file beside
// it, a package holding "Uninstall.ini": the run's settings and, in section "Uninstall", the
// installed files (relative to the destination when inside it). Written by the install, read
// back by the uninstaller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TZUTIniFile;

inline constexpr std::u16string_view UninstallExeName = u"Uninstall.exe";
inline constexpr std::u16string_view UninstallIniName = u"Uninstall.ini";
inline constexpr std::u16string_view UninstallSection = u"Uninstall";
// The most that the uninstall data's package may hold: far above any real record (a few
// kilobytes per thousand files), far below what would strain the memory of a 32-bit process.
inline constexpr uint64_t MaxUninstallDataSize = 64ull << 20;

class TCustomSetupPackage;

// Raises EInstallerGeneralError "The uninstall data is damaged: ..." unless the package holds
// "Uninstall.ini" with a section "Uninstall" whose "Count" is a number of at least 0 and whose
// keys "0" to "Count" - 1 are all there. A record that fails these was not written by an
// install, and removing by it would leave the product half removed with no word.
void CheckUninstallData(const TCustomSetupPackage& package);

// ini := settings without their section "Uninstall" (whose old content is never merged).
void StartUninstallIni(const TZUTIniFile& settings, TZUTIniFile& ini);
// Appends an installed file: "Count" counts the entries, key n holds entry n.
void AddUninstallEntry(TZUTIniFile& ini, std::u16string_view destPath, std::u16string_view path);
// Saves the ini (UTF-16LE with its byte-order mark) as the only file of a new package.
void SaveUninstallData(const TZUTIniFile& ini, std::u16string_view dataPath);

// The recorded files in entry order: the values of keys "0" to "Count" - 1 of section
// "Uninstall" (the first line of a key counts). Keys that are missing give no entry. Only the
// section's lines are visited, so a damaged "Count" costs no more than the lines it holds.
std::vector<std::u16string> ReadUninstallEntries(const TZUTIniFile& ini);
// The file an entry names: destPath + entry. False for an entry that does not name a path
// below destPath: an empty, absolute, rooted or drive-relative entry, or one whose ".."
// climb out. Such entries come from a damaged or forged record, and deleting what they name
// would reach files that the install never wrote.
bool ResolveUninstallEntry(std::u16string_view destPath, std::u16string_view entry,
                           std::u16string& path);
