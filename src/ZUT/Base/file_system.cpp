// File-system utilities on the platform layer.
#include "ZUT/Base/file_system.h"

#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_search.h"
#include "ZUT/Base/string_list.h"
#include "ZUT/Base/strings.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/windows_path.h"

namespace zut {
namespace {

constexpr std::u16string_view ExtendedPrefix = u"\\\\?\\";

bool IsDelimiter(char16_t c) {
  return c == u'\\' || c == u'/' || c == u':';
}

size_t LastDelimiter(std::u16string_view path) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsDelimiter(path[i - 1]))
      return i - 1;
  return std::u16string_view::npos;
}

// Attribute queries must not bring up critical-error dialogs (a drive without a disk).
class QuietErrors {
public:
  QuietErrors() : previous_(platform::SetErrorMode(platform::SemFailCriticalErrors)) {}
  ~QuietErrors() { platform::SetErrorMode(previous_); }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

private:
  uint32_t previous_;
};

std::u16string WithoutTrailingDelimiter(std::u16string_view path) {
  std::u16string result(path);
  while (result.size() > 1 && (result.back() == u'\\' || result.back() == u'/'))
    result.pop_back();
  return result;
}

} // namespace

std::u16string IncludeTrailingDelimiter(std::u16string_view path) {
  std::u16string result(path);
  if (!result.empty() && result.back() != u'\\')
    result += u'\\';
  return result;
}

std::u16string ExtractFolder(std::u16string_view path) {
  size_t cut = LastDelimiter(path);
  return cut == std::u16string_view::npos ? std::u16string()
                                          : std::u16string(path.substr(0, cut + 1));
}

std::u16string ExtractName(std::u16string_view path) {
  size_t cut = LastDelimiter(path);
  return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

std::u16string ExtractExt(std::u16string_view name, bool doubleExt) {
  auto lastStop = [&](size_t end) {
    for (size_t i = end; i > 0; --i)
      if (name[i - 1] == u' ' || name[i - 1] == u'.' || IsDelimiter(name[i - 1]))
        return i - 1;
    return std::u16string_view::npos;
  };
  size_t point = lastStop(name.size());
  if (point == std::u16string_view::npos || name[point] != u'.')
    return {};
  if (doubleExt) {
    size_t before = lastStop(point);
    if (before != std::u16string_view::npos && name[before] == u'.')
      point = before;
  }
  return std::u16string(name.substr(point));
}

std::u16string ChangeExt(std::u16string_view name, std::u16string_view extension, bool doubleExt) {
  size_t keep = name.size() - ExtractExt(name, doubleExt).size();
  return std::u16string(name.substr(0, keep)) + std::u16string(extension);
}

std::u16string ExtendedLengthPath(std::u16string_view path, size_t limit) {
  if (platform::IsExtendedPath(path))
    return std::u16string(path);
  // The system would have normalised the path itself ("/", "." and "..", trailing points);
  // the extended form is taken as written, so it must be built from the normalised path.
  std::u16string full;
  if (!platform::GetFullPathName(path, full) || full.size() < limit)
    return std::u16string(path);
  switch (platform::ClassifyPath(full)) {
  case platform::PathRoot::Unc:
    return u"\\\\?\\UNC\\" + full.substr(2);
  case platform::PathRoot::Drive:
    if (!full.starts_with(u"\\\\")) // "\\.\C:\" device paths have no extended form here
      return std::u16string(ExtendedPrefix) + full;
    [[fallthrough]];
  default:
    return std::u16string(path);
  }
}

std::u16string ExpandLongPath(std::u16string_view path) {
  std::u16string result(path);
  if (result.find(u".\\") != std::u16string::npos) {
    std::u16string full;
    if (platform::GetFullPathName(result, full))
      result = full;
  }
  if (result.find(u'~') != std::u16string::npos) {
    std::u16string longPath;
    if (platform::GetLongPathName(ExtendedLengthPath(result), longPath)) {
      result = longPath;
    } else if (FileExists(result)) {
      platform::FindData data;
      platform::FindHandle find = platform::FindFirstFile(ExtendedLengthPath(result), data);
      if (find != platform::InvalidFindHandle) {
        result = ExtractFolder(result) + data.fileName;
        platform::FindClose(find);
      }
    }
  }
  return result;
}

std::u16string CleanFileName(std::u16string_view component, char16_t replacement) {
  std::u16string result;
  for (char16_t c : component) {
    if (c == u'"')
      result += u'\'';
    else if (c == u'\\' || c == u'<' || c == u'>' || c == u'*' || c == u':' || c == u'?' ||
             c == u'|' || c == u'/') {
      if (replacement != 0)
        result += replacement;
    } else if (c >= 32) {
      result += c;
    }
  }
  size_t start = result.find_first_not_of(u' ');
  result.erase(0, start == std::u16string::npos ? result.size() : start);
  while (result.size() > 1 && (result.back() == u' ' || result.back() == u'.'))
    result.pop_back();
  if (result.size() > platform::MaxPath)
    result.resize(platform::MaxPath);
  return result;
}

std::u16string CleanPath(std::u16string_view path) {
  std::u16string_view rest = path;
  bool network = false;
  if (rest.starts_with(ExtendedPrefix)) {
    rest.remove_prefix(ExtendedPrefix.size());
    // "\\?\UNC\server\share" is the extended form of "\\server\share": still a network path.
    network = rest.size() >= 4 && platform::SameTextIgnoringCase(rest.substr(0, 4), u"UNC\\");
    if (network)
      rest.remove_prefix(4);
  }
  std::u16string root;
  if (!network && rest.size() >= 2 && rest[1] == u':') {
    root = std::u16string(rest.substr(0, 2));
    rest.remove_prefix(2);
  } else if (network || rest.starts_with(u"\\\\")) {
    if (!network)
      rest.remove_prefix(2);
    size_t server = rest.find(u'\\');
    size_t share = server == std::u16string_view::npos ? server : rest.find(u'\\', server + 1);
    size_t end = share == std::u16string_view::npos ? rest.size() : share;
    root = u"\\\\" + std::u16string(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  std::u16string joined;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(u'\\', start);
    if (end == std::u16string_view::npos)
      end = rest.size();
    std::u16string clean = CleanFileName(rest.substr(start, end - start));
    // A component of dots only ("." and ".." among them) names no folder of its own once its
    // trailing dots go; dropped like an empty one, so a script's "$DEST\..\x" stays below $DEST
    // and every path to one file is written the same way.
    if (!clean.empty() && clean != u".")
      joined += (joined.empty() ? u"" : u"\\") + clean;
    start = end + 1;
  }
  // A relative path stays relative: the separator follows a root only.
  std::u16string result = root.empty() ? joined : root + u"\\" + joined;
  bool wantsFinal = !path.empty() && path.back() == u'\\';
  if (wantsFinal && !result.empty() && result.back() != u'\\')
    result += u'\\';
  if (!wantsFinal && !joined.empty() && result.back() == u'\\')
    result.pop_back();
  return result;
}

std::u16string GetTempFolder() {
  std::u16string folder = platform::GetTempPath();
  if (folder.empty())
    RaiseLastOSError();
  return IncludeTrailingDelimiter(folder);
}

std::u16string GetTempFileName(std::u16string_view prefix) {
  std::u16string name;
  if (platform::GetTempFileName(GetTempFolder(), prefix, 0, name) == 0)
    RaiseLastOSError();
  return name;
}

std::u16string GetExeFileName() {
  return platform::GetModuleFileName();
}

std::u16string GetExeFolder() {
  return ExtractFolder(GetExeFileName());
}

int32_t GetFileAttr(std::u16string_view path) {
  QuietErrors quiet;
  uint32_t attributes = platform::GetFileAttributes(ExtendedLengthPath(path));
  return attributes == platform::InvalidFileAttributes ? -1 : static_cast<int32_t>(attributes);
}

bool SetFileAttr(std::u16string_view path, uint32_t attributes) {
  return platform::SetFileAttributes(ExtendedLengthPath(path), attributes);
}

bool FileExists(std::u16string_view path) {
  int32_t attributes = GetFileAttr(path);
  return attributes != -1 && !(attributes & platform::FileAttributeDirectory);
}

bool DirectoryExists(std::u16string_view path) {
  int32_t attributes = GetFileAttr(path);
  return attributes != -1 && (attributes & platform::FileAttributeDirectory);
}

int64_t FileSize(std::u16string_view path) {
  std::u16string extended = ExtendedLengthPath(path);
  platform::FileAttributeData data;
  {
    QuietErrors quiet;
    if (platform::GetFileAttributesEx(extended, data))
      return static_cast<int64_t>(data.size);
  }
  platform::FindData found;
  platform::FindHandle find = platform::FindFirstFile(extended, found);
  if (find == platform::InvalidFindHandle)
    return 0;
  platform::FindClose(find);
  return static_cast<int64_t>(found.size);
}

bool FileCopy(std::u16string_view source, std::u16string_view target, bool failIfExists) {
  return platform::CopyFile(ExtendedLengthPath(source), ExtendedLengthPath(target), failIfExists);
}

bool DirectoryCopy(std::u16string_view source, std::u16string_view target,
                   std::u16string_view masks, bool recursive) {
  bool result = DirectoryExists(source);
  std::u16string from = IncludeTrailingDelimiter(source);
  std::u16string to = IncludeTrailingDelimiter(target);
  auto info = TZUTFindFileInfo::FindFirst(from, masks, fksAll);
  for (bool more = info != nullptr; more && result; more = info->FindNext()) {
    if (info->IsLink())
      continue;
    if (!ForceDirectories(to)) {
      result = false;
    } else if (info->Kind == fkFile) {
      result = FileCopy(info->FullPath(), to + info->Name, false);
    } else if (recursive) {
      result = DirectoryCopy(info->FullPath() + u"\\", to + info->Name + u"\\", masks, true);
    }
  }
  return result;
}

bool FileDelete(std::u16string_view path) {
  return platform::DeleteFile(ExtendedLengthPath(path));
}

bool DirectoryRemove(std::u16string_view path) {
  return platform::RemoveDirectory(ExtendedLengthPath(path));
}

bool DirectoryDelete(std::u16string_view path, bool recursive) {
  // Listing a link's contents would list what it points to: the link goes, its target stays.
  const std::u16string entry = WithoutTrailingDelimiter(path);
  int32_t attributes = entry.ends_with(u':') ? -1 : GetFileAttr(entry);
  if (attributes != -1 && (attributes & platform::FileAttributeReparsePoint))
    return attributes & platform::FileAttributeDirectory ? DirectoryRemove(entry)
                                                         : FileDelete(entry);
  std::u16string folder = IncludeTrailingDelimiter(path);
  bool ok = true;
  auto info = TZUTFindFileInfo::FindFirst(folder, {}, fksAll);
  for (bool more = info != nullptr; more && ok; more = info->FindNext()) {
    if (info->Kind == fkFile)
      ok = FileDelete(info->FullPath());
    else if (recursive)
      ok = DirectoryDelete(info->FullPath(), true);
  }
  info.reset(); // the listing must not keep the folder busy
  return DirectoryRemove(folder);
}

bool ForceDirectories(std::u16string_view path) {
  std::u16string folder = WithoutTrailingDelimiter(path);
  if (folder.empty())
    return false;
  if (DirectoryExists(folder))
    return true;
  std::u16string parent = WithoutTrailingDelimiter(ExtractFolder(folder));
  // A root that does not exist (an unknown drive) ends the climb.
  if (parent.empty() || parent.size() >= folder.size() || !ForceDirectories(parent))
    return false;
  return platform::CreateDirectory(ExtendedLengthPath(folder, platform::MaxDirectoryPath)) ||
         DirectoryExists(folder);
}

bool ForceFileDirectories(std::u16string_view fileName) {
  return ForceDirectories(ExtractFolder(fileName));
}

bool FileRename(std::u16string_view oldName, std::u16string_view newName) {
  return platform::MoveFileEx(ExtendedLengthPath(oldName), ExtendedLengthPath(newName), 0);
}

bool IsExtInMaskList(std::u16string_view masks, std::u16string_view extension) {
  if (masks.size() < 3 || extension.empty())
    return false;
  std::u16string entry(1, u'*');
  entry.append(extension).append(1, u';');
  std::u16string upperMasks = UpperCase(masks);
  return upperMasks.find(UpperCase(entry)) != std::u16string::npos;
}

void EnumFiles(std::u16string_view folder, std::u16string_view masks, TZUTStringList& receiver) {
  // A listing without masks takes every file; here no masks means no extension is wanted.
  if (masks.empty())
    return;
  auto info = TZUTFindFileInfo::FindFirst(IncludeTrailingDelimiter(folder), masks, fksFiles);
  for (bool more = info != nullptr; more; more = info->FindNext())
    if (!info->IsLink())
      receiver.Add(info->FullPath());
}

bool IsPathInFolder(std::u16string_view path, std::u16string_view folder, bool orSame) {
  platform::WindowsPath inner, outer;
  if (!platform::ParseFullPath(path, inner) || !platform::ParseFullPath(folder, outer))
    return false;
  // An extended path keeps "." and ".." as written; such a path names nothing, and must not
  // pass for one below folder.
  auto hasDots = [](const platform::WindowsPath& parsed) {
    for (const auto& component : parsed.components)
      if (component == u"." || component == u"..")
        return true;
    return false;
  };
  if (hasDots(inner) || hasDots(outer))
    return false;
  if (inner.root != outer.root || inner.drive != outer.drive ||
      !SameTextLocale(inner.server, outer.server) || !SameTextLocale(inner.share, outer.share) ||
      !SameTextLocale(inner.device, outer.device))
    return false;
  if (inner.components.size() < outer.components.size() ||
      (!orSame && inner.components.size() == outer.components.size()))
    return false;
  for (size_t i = 0; i < outer.components.size(); ++i) {
    if (!SameTextLocale(inner.components[i], outer.components[i]))
      return false;
  }
  return true;
}

} // namespace zut
