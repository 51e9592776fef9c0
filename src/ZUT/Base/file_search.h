// Listing a folder (TZUTFindFileInfo) and searching a tree of folders (TZUTSearch).
//
// Entries named "." or "..", and entries with the system attribute, are never reported. A
// folder that cannot be listed reports no entries. Objects are used by one thread at a time.
//
// A link (a reparse point: symbolic link or junction) inside a folder is not part of the tree:
// what it points to may be anyone's files anywhere. A listing reports it, marked by IsLink,
// so that a caller can remove the link itself; a search neither reports it nor goes into it.
#pragma once

#include "platform/file_system.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TZUTStringList;

enum TZUTFileKind : uint8_t { fkFile = 0, fkFolder = 1 };
// A set of kinds: bit (1 << kind).
using TZUTFileKinds = uint8_t;
inline constexpr TZUTFileKinds fksFiles = 1 << fkFile;
inline constexpr TZUTFileKinds fksFolders = 1 << fkFolder;
inline constexpr TZUTFileKinds fksAll = fksFiles | fksFolders;

// One active listing of a folder.
class TZUTFindFileInfo {
public:
  // The first accepted entry of folder: its kind is in kinds and, for a file with a mask list
  // given, its extension is in the list (file_system.h). Null when there is none.
  static std::unique_ptr<TZUTFindFileInfo>
  FindFirst(std::u16string_view folder, std::u16string_view masks, TZUTFileKinds kinds);
  ~TZUTFindFileInfo() { FindClose(); }
  TZUTFindFileInfo(const TZUTFindFileInfo&) = delete;
  TZUTFindFileInfo& operator=(const TZUTFindFileInfo&) = delete;

  // Moves to the next accepted entry; false (and the listing freed) at the end.
  bool FindNext();
  void FindClose();
  // Path + Name.
  std::u16string FullPath() const { return Path + Name; }
  // Whether the entry is a link (Kind tells whether to a folder) rather than the real thing.
  bool IsLink() const { return (Data.attributes & platform::FileAttributeReparsePoint) != 0; }

  std::u16string Name;
  TZUTFileKind Kind = fkFile;
  std::u16string Path; // the listed folder, with "\"
  platform::FindData Data;
  platform::FindHandle Handle = platform::InvalidFindHandle;
  std::u16string Masks;
  TZUTFileKinds Kinds = fksAll;

private:
  TZUTFindFileInfo() = default;
  bool Accepted();
};

// A search of a folder: every file found goes to the receiver as its full path, the files of
// a folder first, then (when recursive) its subfolders in natural order. The root given is
// searched even when it is a link (the caller chose it); links below it are left out.
class TZUTSearch {
public:
  // May this folder (full path with "\") be searched? No event means yes.
  using TFolderCheck = std::function<bool(const std::u16string& folder)>;

  explicit TZUTSearch(TZUTStringList& receiver) : Receiver(receiver) {}

  // The root folder; a "\" is added.
  void SetPath(std::u16string_view path);
  // Searches Path. Ends early when Active is cleared (Stop, from the folder check or the
  // receiver's owner); an EAbort raised inside clears Active and ends the search quietly.
  void Start(bool recursive);
  void Stop() { Active = false; }

  TZUTStringList& Receiver;
  std::u16string Masks;
  bool Active = false;
  TFolderCheck OnCheckFolder;
  bool Recursive = false;
  std::u16string Path;

private:
  void SearchFolder(const std::u16string& folder);
};
