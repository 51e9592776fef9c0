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

std::u16string NativeProgramFilesFolder(std::u16string_view programFilesFolder) {
  std::u16string folder(programFilesFolder);
  const std::u16string_view x86 = u" (x86)";
  for (size_t at; (at = folder.find(x86)) != std::u16string::npos;)
    folder.erase(at, x86.size());
  return folder;
}

} // namespace zut
