#include "ZUT/Base/shell.h"

#include "ZUT/Base/file_system.h"
#include "platform/shell_folders.h"

namespace zut {

std::u16string GetSpecialFolder(int folderId) {
  std::u16string path;
  if (platform::GetSpecialFolderPath(folderId, path) && !path.empty())
    return IncludeTrailingDelimiter(path);
  return GetTempFolder();
}

std::u16string GetSystemFolder() {
  return IncludeTrailingDelimiter(platform::GetSystemDirectory());
}

} // namespace zut
