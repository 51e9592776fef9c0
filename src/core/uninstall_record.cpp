// Writing the uninstall record.
#include "core/uninstall_record.h"

#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/strings.h"
#include "ZUT/Base/text_encoding.h"
#include "core/package/setup_package.h"
#include "core/setup.h"
#include "core/setup_action.h"
#include "core/setup_app_repo.h"
#include "core/setup_errors.h"
#include "core/setup_file_operations.h"
#include "core/setup_product_info.h"
#include "core/setup_resources.h"
#include "core/setup_script.h"
#include "platform/windows_path.h"

#include <map>

namespace {
constexpr int UninstallDataLevel = 4;
}

void StartUninstallIni(const TZUTIniFile& settings, TZUTIniFile& ini) {
  ini.Assign(settings);
  ini.EraseSection(UninstallSection);
}

void AddUninstallEntry(TZUTIniFile& ini, std::u16string_view destPath, std::u16string_view path) {
  const int32_t n = ini.ReadInteger(UninstallSection, u"Count", 0);
  std::u16string_view entry = path;
  if (!destPath.empty() && zut::StartsText(destPath, entry))
    entry.remove_prefix(destPath.size());
  ini.WriteString(UninstallSection, zut::IntToStr(n), entry);
  ini.WriteInteger(UninstallSection, u"Count", n + 1);
}

void SaveUninstallData(const TZUTIniFile& ini, std::u16string_view dataPath) {
  TMemoryStream text;
  ini.SaveToStream(text, TZUTTextEncoding::Utf16LE());
  text.SetPosition(0);
  TSetupPackageBuilder builder{std::u16string(SetupPackageKey)};
  builder.AddFile(text, UninstallIniName);
  builder.SaveToFile(dataPath, UninstallDataLevel);
}

namespace {

[[noreturn]] void RaiseDamagedUninstallData(std::u16string_view reason) {
  throw EInstallerGeneralError(u"The uninstall data is damaged: " + std::u16string(reason) +
                               u" Install the product again to repair it.");
}

} // namespace

void CheckUninstallData(const TCustomSetupPackage& package) {
  std::unique_ptr<TMemoryStream> stream;
  if (!package.ExtractFile(UninstallIniName, stream))
    RaiseDamagedUninstallData(u"it holds no \"Uninstall.ini\".");
  TZUTIniFile ini;
  try {
    ini.LoadFromStream(*stream);
  } catch (const Exception& e) {
    RaiseDamagedUninstallData(u"\"Uninstall.ini\" cannot be read (" + e.Message() + u").");
  }
  if (!ini.SectionExists(UninstallSection))
    RaiseDamagedUninstallData(u"\"Uninstall.ini\" has no section \"Uninstall\".");
  int32_t count = -1;
  if (!zut::TryStrToInt(ini.ReadString(UninstallSection, u"Count", u""), count) || count < 0)
    RaiseDamagedUninstallData(u"the number of installed files is missing or invalid.");
  if (ReadUninstallEntries(ini).size() != static_cast<size_t>(count))
    RaiseDamagedUninstallData(u"the list of installed files is incomplete.");
}

std::vector<std::u16string> ReadUninstallEntries(const TZUTIniFile& ini) {
  const int32_t count = ini.ReadInteger(UninstallSection, u"Count", 0);
  const TZUTIniFileSection* section = ini.FindSection(UninstallSection);
  std::map<int32_t, std::u16string> byIndex;
  if (!section)
    return {};
  for (int line = 0; line < section->Count(); ++line) {
    const std::u16string_view key = TZUTIniFileSection::KeyOf(section->Strings(line));
    int32_t index = 0;
    // Only the key's own spelling: "07" or " 7" is not key "7".
    if (!zut::TryStrToInt(key, index) || index < 0 || index >= count || zut::IntToStr(index) != key)
      continue;
    byIndex.try_emplace(index, TZUTIniFileSection::ValueOf(section->Strings(line)));
  }
  std::vector<std::u16string> entries;
  entries.reserve(byIndex.size());
  for (auto& [index, value] : byIndex)
    entries.push_back(std::move(value));
  return entries;
}

bool ResolveUninstallEntry(std::u16string_view destPath, std::u16string_view entry,
                           std::u16string& path) {
  if (entry.empty() || platform::ClassifyPath(entry) != platform::PathRoot::Relative)
    return false;
  std::u16string joined = std::u16string(destPath) + std::u16string(entry);
  if (!zut::IsPathInFolder(joined, destPath))
    return false;
  path = std::move(joined);
  return true;
}

void TSetupAction::WriteUninstallData(std::u16string_view folder,
                                      const std::vector<const TSetupScriptFile*>& components) {
  const std::u16string uninstaller = std::u16string(folder) + std::u16string(UninstallExeName);
  const std::u16string dataPath = zut::ChangeExt(uninstaller, u".dat");

  CopyOrRaise(zut::GetExeFileName(), uninstaller);

  TSetupResources& resources = Resources();
  const std::u16string& destPath = SetupInstance->DestPath();
  TZUTIniFile ini;
  StartUninstallIni(Settings(), ini);
  for (const TSetupScriptFile* component : components)
    AddUninstallEntry(ini, destPath, resources.ExpandPath(component->FileName));
  // These two are full paths already: expanding them again would read "\n" or "$DEST" in the
  // folder's own name as a line break or a variable.
  AddUninstallEntry(ini, destPath, dataPath);
  AddUninstallEntry(ini, destPath, uninstaller);
  SaveUninstallData(ini, dataPath);

  if (SetupInstance->HasFlag(sfPortable))
    return;
  TSetupProductInfo& product = ProductInfo();
  TSetupAppRepo::Register(product.GetName(), uninstaller, product.GetHomePage(),
                          product.GetPublisher(), product.GetVersionNo());
}
