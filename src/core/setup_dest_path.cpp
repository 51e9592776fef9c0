// Destination folders of an install.
#include "core/setup_dest_path.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/strings.h"
#include "core/setup_protected_folders.h"
#include "platform/windows_path.h"

#include <algorithm>

namespace {

// NTFS and FAT hold no longer name.
constexpr size_t MaxNameLength = 255;

bool IsDriveOrShare(const platform::WindowsPath& parsed) {
  return parsed.root == platform::PathRoot::Drive || parsed.root == platform::PathRoot::Unc;
}

// Every name of a full path to a drive or share folder holds only what Windows allows.
bool HasOnlyValidNames(std::u16string_view path, platform::WindowsPath& parsed) {
  if (!platform::ParseFullPath(path, parsed) || !IsDriveOrShare(parsed))
    return false;
  return std::all_of(parsed.components.begin(), parsed.components.end(),
                     [](const std::u16string& name) {
                       return name.size() <= MaxNameLength && platform::IsValidNameComponent(name);
                     });
}

} // namespace

std::u16string NormalizeDestPath(std::u16string_view path) {
  std::u16string result(path);
  std::replace(result.begin(), result.end(), u'/', u'\\');
  result = zut::ExpandLongPath(result);
  platform::WindowsPath parsed;
  // The same cleaning as every "$DEST\..." path of the script gets; for a path with forbidden
  // characters it would silently name another folder, so such a path stays as written.
  if (HasOnlyValidNames(result, parsed))
    result = zut::CleanPath(result);
  return zut::IncludeTrailingDelimiter(result);
}

TDestPathProblem CheckDestPath(std::u16string_view folder,
                               const TSetupProtectedFolders& protectedFolders) {
  platform::WindowsPath parsed;
  if (!HasOnlyValidNames(folder, parsed))
    return TDestPathProblem::Invalid;
  // The installed files' paths are cleaned by the component rules: the folder must come out
  // of that cleaning, and out of Windows' own full-path rules, as it is, or the files would go
  // to another folder than the uninstall record and the registration name.
  const std::u16string canonical =
      zut::IncludeTrailingDelimiter(platform::FormatWindowsPath(parsed));
  if (zut::CleanPath(folder) != folder || !zut::SameTextLocale(canonical, folder))
    return TDestPathProblem::Invalid;
  if (protectedFolders.Protects(folder))
    return TDestPathProblem::Protected;
  return TDestPathProblem::None;
}
