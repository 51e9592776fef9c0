// The uninstall actions.
#include "product/action_uninstall.h"

#include "ZUT/Base/file_search.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/strings.h"
#include "core/setup.h"
#include "core/setup_file_operations.h"
#include "core/setup_resources.h"
#include "core/setup_users.h"
#include "core/uninstall_record.h"
#include "product/profiles.h"
#include "product/setup_helper.h"

#include <algorithm>

TSetupActionUninstallIntegration::TSetupActionUninstallIntegration() {
  Tasks.push_back(std::make_unique<TSetupUpdateTaskRemoveShellMenu>());
  Tasks.push_back(std::make_unique<TSetupUpdateTaskRemoveShortcuts>());
  Tasks.push_back(std::make_unique<TSetupUpdateTaskRemoveFromRegistry>());
}

void TSetupActionUninstallIntegration::Execute() {
  SetStatus(GetCommonString(u"A9"));
  const auto count = static_cast<int64_t>(Tasks.size());
  for (int64_t i = 0; i < count; ++i) {
    Tasks[static_cast<size_t>(i)]->Execute(nullptr);
    // To the nearest percent.
    SetProgress(static_cast<int32_t>((200 * (i + 1) + count) / (2 * count)));
  }
}

bool TSetupActionUninstallFiles::RemoveBackups() {
  return Settings().ReadBool(u"Common", u"RemoveBackups", SetupInstance->HasFlag(sfAuto));
}

bool TSetupActionUninstallFiles::RemoveContent() {
  return Settings().ReadBool(u"Common", u"RemoveContent", false);
}

TZUTStringList TSetupActionUninstallFiles::CreateFileList() {
  TZUTIniFile record;
  std::unique_ptr<TMemoryStream> stream = Resources().GetStream(UninstallIniName);
  record.LoadFromStream(*stream);
  const std::u16string& destPath = SetupInstance->DestPath();
  TZUTStringList files;
  for (const std::u16string& entry : ReadUninstallEntries(record)) {
    std::u16string path;
    if (ResolveUninstallEntry(destPath, entry, path))
      files.Add(std::move(path));
  }
  files.RemoveDuplicates();
  return files;
}

namespace {

// Appends every subfolder of folder (with "\"), each after its own subfolders.
void AddSubfolders(const std::u16string& folder, const TSetupProtectedFolders& protectedFolders,
                   TZUTStringList& folders) {
  std::vector<std::u16string> children;
  {
    // Listed first and closed before going down, so that no listing stays open per level.
    // A link to a folder is not the product's folder: neither it nor what it points to is
    // emptied or removed.
    auto info = TZUTFindFileInfo::FindFirst(folder, {}, fksFolders);
    for (bool more = info != nullptr; more; more = info->FindNext())
      if (!info->IsLink())
        children.push_back(info->FullPath() + u"\\");
  }
  for (const std::u16string& child : children) {
    // An installation into a profile or onto a drive's root must not empty the system's or
    // the users' folders below it.
    if (protectedFolders.Protects(child))
      continue;
    AddSubfolders(child, protectedFolders, folders);
    folders.Add(child, ufRemoveIfEmpty);
  }
}

// For an installation into a protected folder (a drive's root, a profile): only the folders
// that hold recorded files, up to the installation folder, each after its own subfolders. The
// other empty folders there are not the product's to remove.
void AddRecordedFolders(const std::u16string& destPath,
                        const TSetupProtectedFolders& protectedFolders, TZUTStringList& folders) {
  std::vector<std::u16string> found;
  const TZUTStringList files = TSetupActionUninstallFiles::CreateFileList();
  for (int i = 0; i < files.Count(); ++i) {
    for (std::u16string folder = zut::ExtractFolder(files[i]);
         zut::IsPathInFolder(folder, destPath) && !protectedFolders.Protects(folder);
         folder = zut::ExtractFolder(folder.substr(0, folder.size() - 1))) {
      if (std::none_of(found.begin(), found.end(),
                       [&](const std::u16string& f) { return zut::SameTextLocale(f, folder); }))
        found.push_back(folder);
    }
  }
  // Deeper folders first: a folder's subfolders all have more separators than it.
  std::stable_sort(
      found.begin(), found.end(), [](const std::u16string& a, const std::u16string& b) {
        return std::count(a.begin(), a.end(), u'\\') > std::count(b.begin(), b.end(), u'\\');
      });
  for (std::u16string& folder : found)
    folders.Add(std::move(folder), ufRemoveIfEmpty);
}

} // namespace

TZUTStringList TSetupActionUninstallFiles::CreateDirsList() {
  const std::u16string& destPath = SetupInstance->DestPath();
  const TSetupProtectedFolders protectedFolders;
  TZUTStringList folders;
  if (protectedFolders.Protects(destPath))
    AddRecordedFolders(destPath, protectedFolders, folders);
  else
    AddSubfolders(destPath, protectedFolders, folders);
  if (RemoveBackups())
    folders.Add(destPath + u"!Backup\\", ufRemoveWithContents);
  if (RemoveContent())
    PrepareContent(folders);
  // Last, so that the folder goes once the files, the empty folders and whatever the options
  // removed have left it empty; a folder that still holds anything stays.
  folders.Add(destPath, ufRemoveIfEmpty);
  return folders;
}

void TSetupActionUninstallFiles::PrepareContent(TZUTStringList& folders) {
  const std::u16string& destPath = SetupInstance->DestPath();
  if (RemoveBackups())
    folders.Add(destPath, ufRemoveWithContents);
  else
    folders.Add(destPath + u"Profile\\", ufRemoveWithContents);
  if (!ReadUserMode())
    return;
  TSetupUsers::Populate([&folders](const std::u16string&, const std::u16string& appDataFolder) {
    // The profile list gives other users' folders without the final "\".
    folders.Add(TSetupProfileHelper::GetTargetPath(zut::IncludeTrailingDelimiter(appDataFolder)),
                ufRemoveWithContents);
  });
}

void TSetupActionUninstallFiles::Execute() {
  // The folders are listed before the record is read, but nothing goes before both exist:
  // a missing record ends the run with everything in place.
  const TZUTStringList folders = CreateDirsList();
  const TZUTStringList files = CreateFileList();
  SetStatus(GetCommonString(u"A9"));
  const int64_t total = files.Count() + folders.Count();
  int64_t done = 0;
  auto step = [&] {
    ++done;
    SetProgress(static_cast<int32_t>(100 * done / total));
  };
  for (int i = 0; i < files.Count(); ++i) {
    ForceDelete(files[i]);
    step();
  }
  const TSetupProtectedFolders protectedFolders;
  for (int i = 0; i < folders.Count(); ++i) {
    TSetupHelper::RemoveFolder(folders[i], folders.Data(i) == ufRemoveIfEmpty, protectedFolders);
    step();
  }
}
