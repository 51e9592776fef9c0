// The uninstall record: "Uninstall.exe" (a copy of the running setup) and the data file beside
// it, a package holding "Uninstall.ini": the run's settings and, in section "Uninstall", the
// installed files (relative to the destination when inside it).
#pragma once

#include <string>
#include <string_view>

class TZUTIniFile;

inline constexpr std::u16string_view UninstallExeName = u"Uninstall.exe";
inline constexpr std::u16string_view UninstallIniName = u"Uninstall.ini";
inline constexpr std::u16string_view UninstallSection = u"Uninstall";

// ini := settings without their section "Uninstall" (whose old content is never merged).
void StartUninstallIni(const TZUTIniFile& settings, TZUTIniFile& ini);
// Appends an installed file: "Count" counts the entries, key n holds entry n.
void AddUninstallEntry(TZUTIniFile& ini, std::u16string_view destPath, std::u16string_view path);
// Saves the ini (UTF-16LE with its byte-order mark) as the only file of a new package.
void SaveUninstallData(const TZUTIniFile& ini, std::u16string_view dataPath);
