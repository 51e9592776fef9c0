// Path mapping between the Windows view of the emulated machine and the Linux host.
#include "platform/host/path_mapping.h"

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/host/machine.h"
#include "platform/text.h"
#include "platform/windows_path.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <limits.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::host {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// File names compare as NTFS compares them: code unit by code unit after upper-casing.
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return SameTextIgnoringCase(a, b);
}

// Whether a directory entry (UTF-8) names the same file as name (already upper-cased). Plain
// ASCII entries, the usual case, are compared without converting them.
bool EntryMatches(const char* entry, std::u16string_view upperName) {
  size_t i = 0;
  for (; entry[i] != '\0'; ++i) {
    unsigned char byte = static_cast<unsigned char>(entry[i]);
    if (byte >= 0x80)
      break;
    if (i >= upperName.size() || CharUpper(static_cast<char16_t>(byte)) != upperName[i])
      return false;
  }
  if (entry[i] == '\0')
    return i == upperName.size();
  // UTF-8 is never shorter than UTF-16, so a shorter entry cannot match.
  if (std::char_traits<char>::length(entry) < upperName.size())
    return false;
  return SameNameIgnoringCase(Utf8ToUtf16(entry), upperName);
}

// The entry of folder whose name equals name ignoring case (the smallest in byte order when
// several do), or empty.
std::string FindEntryIgnoringCase(const std::string& folder, std::u16string_view name) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir)
    return {};
  std::u16string upperName(name);
  for (auto& c : upperName)
    c = CharUpper(c);
  std::string best;
  while (dirent* entry = ::readdir(dir.get())) {
    if (!EntryMatches(entry->d_name, upperName))
      continue;
    std::string candidate = entry->d_name;
    if (candidate != "." && candidate != ".." && (best.empty() || candidate < best))
      best = std::move(candidate);
  }
  return best;
}

// Appends the components to base, each resolved case-insensitively while the folders exist.
std::string ResolveBelow(std::string base, const std::vector<std::u16string>& components) {
  std::string exact = base;
  for (const auto& component : components)
    exact.append(1, '/').append(Utf16ToUtf8(component));
  if (components.empty() || Exists(exact))
    return exact;
  bool resolving = true;
  for (const auto& component : components) {
    std::string name = Utf16ToUtf8(component);
    if (resolving && !Exists(base + "/" + name)) {
      std::string match = FindEntryIgnoringCase(base.empty() ? "/" : base, component);
      if (!match.empty())
        name = match;
      else
        resolving = false; // nothing below a missing entry can exist
    }
    base.append(1, '/').append(name);
  }
  return base;
}

bool Fail(uint32_t error) {
  SetLastError(error);
  return false;
}

std::string Canonical(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// Removes ".", ".." and repeated slashes from an absolute Linux path.
std::string LexicallyNormal(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty())
        parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (auto part : parts)
    result.append(1, '/').append(part);
  return result.empty() ? "/" : result;
}

// realpath of the longest existing prefix, with the rest appended as it is.
std::string CanonicalPrefix(const std::string& path) {
  std::string head = path, tail;
  while (true) {
    std::string canonical = Canonical(head);
    if (!canonical.empty())
      return canonical == "/" ? (tail.empty() ? "/" : tail) : canonical + tail;
    size_t slash = head.find_last_of('/');
    if (slash == std::string::npos || head == "/")
      return path;
    tail = head.substr(slash) + tail;
    head = slash == 0 ? "/" : head.substr(0, slash);
  }
}

} // namespace

bool MapToHostPath(std::u16string_view path, std::string& hostPath, PathLengthLimit limit) {
  if (path.empty())
    return Fail(ErrorPathNotFound);
  if (path.find(u'\0') != std::u16string_view::npos)
    return Fail(ErrorInvalidName);
  if (path[0] == u'/' && (path.size() == 1 || path[1] != u'/')) {
    hostPath = Utf16ToUtf8(path);
    return true;
  }
  std::u16string full;
  PathRoot form = ClassifyPath(path);
  bool relative =
      form == PathRoot::Relative || form == PathRoot::DriveRelative || form == PathRoot::Rooted;
  if (!GetFullWindowsPath(path, relative ? GetCurrentDirectory() : std::u16string(), full))
    return Fail(ErrorPathNotFound);
  if (!IsExtendedPath(full) && full.size() >= limit.length)
    return Fail(limit.error);
  WindowsPath parsed;
  if (!ParseFullPath(full, parsed))
    return Fail(ErrorPathNotFound);
  for (const auto& component : parsed.components)
    if (!IsValidNameComponent(component))
      return Fail(ErrorInvalidName);
  if (parsed.root != PathRoot::Drive && parsed.root != PathRoot::Unc)
    return Fail(ErrorPathNotFound);
  if (!EnsureMachine())
    return false;
  std::string devices = MachineRoot() + "/dosdevices";
  std::string base;
  if (parsed.root == PathRoot::Drive) {
    std::string link = devices + "/" + static_cast<char>(CharLower(parsed.drive)) + ":";
    if (!Exists(link))
      return Fail(ErrorPathNotFound);
    // The drive's own folder reads better than the link and is what tools compare with.
    base = Canonical(link);
    if (base.empty())
      base = link;
    if (base == "/")
      base.clear();
  } else {
    if (parsed.share.empty() || !IsValidNameComponent(parsed.server) ||
        !IsValidNameComponent(parsed.share))
      return Fail(ErrorPathNotFound);
    std::string link = ResolveBelow(devices + "/unc", {parsed.server, parsed.share});
    base = Canonical(link);
    if (base.empty())
      return Fail(ErrorPathNotFound);
    if (base == "/")
      base.clear();
  }
  hostPath = ResolveBelow(base, parsed.components);
  if (hostPath.empty())
    hostPath.assign(1, '/');
  return true;
}

bool MapToWindowsPath(std::string_view linuxPath, std::u16string& windowsPath) {
  std::string absolute(linuxPath);
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof(cwd)))
      return Fail(ErrorPathNotFound);
    absolute = std::string(cwd).append(1, '/').append(absolute);
  }
  std::string target = CanonicalPrefix(LexicallyNormal(absolute));
  if (!EnsureMachine())
    return false;
  std::string devices = MachineRoot() + "/dosdevices";
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(devices.c_str()), ::closedir);
  if (!dir)
    return Fail(ErrorPathNotFound);
  char bestDrive = 0;
  std::string bestRoot;
  while (dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name.size() != 2 || name[1] != ':' || name[0] < 'a' || name[0] > 'z')
      continue;
    std::string root = Canonical(devices + "/" + name);
    if (root.empty())
      continue;
    bool inside = root == "/" || target == root ||
                  (target.size() > root.size() && target.compare(0, root.size(), root) == 0 &&
                   target[root.size()] == '/');
    // The deepest drive wins; between equals, the first letter.
    if (inside && (bestDrive == 0 || root.size() > bestRoot.size() ||
                   (root.size() == bestRoot.size() && name[0] < bestDrive))) {
      bestDrive = name[0];
      bestRoot = root;
    }
  }
  if (bestDrive == 0)
    return Fail(ErrorPathNotFound);
  std::string rest = bestRoot == "/" ? target : target.substr(bestRoot.size());
  if (rest.empty())
    rest.assign(1, '/');
  std::string text(1, static_cast<char>(bestDrive - 'a' + 'A'));
  text.append(1, ':').append(rest);
  std::u16string result = Utf8ToUtf16(text);
  for (auto& c : result)
    if (c == u'/')
      c = u'\\';
  windowsPath = std::move(result);
  return true;
}

} // namespace platform::host
