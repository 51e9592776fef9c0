// Files with their archive names.
#include "core/setup_file_list.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/string_list.h"
#include "ZUT/Base/strings.h"
#include "core/setup_file_operations.h"

#include <algorithm>

void TSetupFileList::Add(std::u16string_view fileName, std::u16string_view archiveName) {
  auto item = std::make_unique<TSetupFileListItem>();
  item->FileName = fileName;
  item->ArchiveName = archiveName;
  items_.push_back(std::move(item));
}

void TSetupFileList::AddFolder(std::u16string_view folder, std::u16string_view excludedPrefix,
                               std::u16string_view archivePrefix) {
  TZUTStringList files;
  FindFiles(folder, excludedPrefix, files);
  const std::u16string root = zut::IncludeTrailingDelimiter(folder);
  for (int i = 0; i < files.Count(); ++i) {
    const std::u16string& file = files.Strings(i);
    std::u16string archiveName(archivePrefix);
    archiveName += std::u16string_view(file).substr(std::min(root.size(), file.size()));
    Add(file, archiveName);
  }
}

void TSetupFileList::RemoveByName(std::u16string_view name) {
  for (size_t i = items_.size(); i-- > 0;) {
    if (zut::SameTextLocale(zut::ExtractName(items_[i]->FileName), name))
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}
