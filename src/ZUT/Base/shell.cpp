#include "ZUT/Base/shell.h"

#include "ZUT/Base/file_system.h"
#include "platform/shell_folders.h"

namespace zut {

std::u16string GetSpecialFolder(int folderId) {
  std::u16string folder = FindSpecialFolder(folderId);
  return folder.empty() ? GetTempFolder() : folder;
}

std::u16string FindSpecialFolder(int folderId) {
  std::u16string path;
  if (platform::GetSpecialFolderPath(folderId, path))
    return IncludeTrailingDelimiter(path);
  return {};
}

std::u16string GetSystemFolder() {
  return IncludeTrailingDelimiter(platform::GetSystemDirectory());
}

} // namespace zut
