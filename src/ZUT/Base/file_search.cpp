// Folder listings and tree searches on the platform's find calls.
#include "ZUT/Base/file_search.h"

#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/string_list.h"
#include "ZUT/Base/strings.h"

#include <algorithm>
#include <vector>

std::unique_ptr<TZUTFindFileInfo> TZUTFindFileInfo::FindFirst(std::u16string_view folder,
                                                              std::u16string_view masks,
                                                              TZUTFileKinds kinds) {
  std::unique_ptr<TZUTFindFileInfo> info(new TZUTFindFileInfo());
  info->Path = zut::IncludeTrailingDelimiter(folder);
  info->Masks = std::u16string(masks);
  info->Kinds = kinds;
  info->Handle = platform::FindFirstFile(zut::ExtendedLengthPath(info->Path + u"*"), info->Data);
  if (info->Handle == platform::InvalidFindHandle)
    return nullptr;
  if (info->Accepted() || info->FindNext())
    return info;
  return nullptr;
}

bool TZUTFindFileInfo::FindNext() {
  while (Handle != platform::InvalidFindHandle) {
    if (!platform::FindNextFile(Handle, Data))
      break;
    if (Accepted())
      return true;
  }
  FindClose();
  return false;
}

void TZUTFindFileInfo::FindClose() {
  if (Handle != platform::InvalidFindHandle)
    platform::FindClose(Handle);
  Handle = platform::InvalidFindHandle;
}

bool TZUTFindFileInfo::Accepted() {
  const std::u16string& name = Data.fileName;
  if (name == u"." || name == u".." || (Data.attributes & platform::FileAttributeSystem))
    return false;
  TZUTFileKind kind = Data.attributes & platform::FileAttributeDirectory ? fkFolder : fkFile;
  if (!(Kinds & (1 << kind)))
    return false;
  if (kind == fkFile && !Masks.empty() && !zut::IsExtInMaskList(Masks, zut::ExtractExt(name)))
    return false;
  Name = name;
  Kind = kind;
  return true;
}

void TZUTSearch::SetPath(std::u16string_view path) {
  Path = zut::IncludeTrailingDelimiter(path);
}

void TZUTSearch::Start(bool recursive) {
  Recursive = recursive;
  Active = true;
  try {
    SearchFolder(Path);
  } catch (const EAbort&) {
    // An abort is the quiet way out of a search; nothing to report.
  }
  Active = false;
}

void TZUTSearch::SearchFolder(const std::u16string& folder) {
  if (!Active || (OnCheckFolder && !OnCheckFolder(folder)))
    return;
  std::vector<std::u16string> folders;
  auto info = TZUTFindFileInfo::FindFirst(folder, Masks, fksAll);
  for (bool more = info != nullptr; more && Active; more = info->FindNext()) {
    if (info->IsLink())
      continue;
    if (info->Kind == fkFile)
      Receiver.Add(info->FullPath());
    else if (Recursive)
      folders.push_back(info->FullPath() + u"\\");
  }
  info.reset();
  std::stable_sort(folders.begin(), folders.end(),
                   [](const auto& a, const auto& b) { return zut::CompareNatural(a, b) < 0; });
  for (const auto& sub : folders) {
    if (!Active)
      return;
    SearchFolder(sub);
  }
}
