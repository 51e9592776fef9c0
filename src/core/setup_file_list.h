// A list of files with the names they get inside an archive (the backup's input).
//
// Used by one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TSetupFileListItem {
public:
  std::u16string ArchiveName;
  std::u16string FileName;
};

// Items in insertion order; owns them.
class TSetupFileList {
public:
  void Add(std::u16string_view fileName, std::u16string_view archiveName);
  // Every file below folder (given with "\"): the folder's own files, then its subfolders in
  // natural order, recursively; folders whose path begins with excludedPrefix (ignoring case;
  // none when empty) are skipped. ArchiveName is archivePrefix + the path below folder.
  void AddFolder(std::u16string_view folder, std::u16string_view excludedPrefix,
                 std::u16string_view archivePrefix);
  // Removes every item whose file-name part equals name (ignoring case).
  void RemoveByName(std::u16string_view name);

  int Count() const { return static_cast<int>(items_.size()); }
  TSetupFileListItem& Items(int index) const { return *items_.at(index); }

private:
  std::vector<std::unique_ptr<TSetupFileListItem>> items_;
};
