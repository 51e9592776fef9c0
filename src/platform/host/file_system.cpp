// Host backend of the file system service: Windows semantics on POSIX calls, paths through
// the machine's mapping, attributes through dos_attributes.h, share modes through
// share_table.h.
//
// Path length. Without "\\?\" the Win32 layer refuses a path whose full form is too long
// before any file system sees it, with an error that depends on the call:
//
//   call                                    too long from          error
//   CreateFile, GetFileAttributes(Ex),      MAX_PATH (260)         ERROR_PATH_NOT_FOUND
//   SetFileAttributes, CopyFile and
//   MoveFileEx (either path), DeleteFile,
//   RemoveDirectory, GetLongPathName
//   FindFirstFile (the whole pattern)       MAX_PATH (260)         ERROR_PATH_NOT_FOUND
//   CreateDirectory                         MAX_PATH - 12 (248)    ERROR_FILENAME_EXCED_RANGE
//   SetCurrentDirectory (with final "\")    MAX_PATH (260)         ERROR_FILENAME_EXCED_RANGE
//   GetFullPathName                         no limit (text only)
//
// The other services that take a path (processes, libraries, the shell) keep MAX_PATH with
// ERROR_PATH_NOT_FOUND. An extended path is exempt from all of them and taken as written
// (path_mapping.h).
#include "platform/file_system.h"

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/host/dos_attributes.h"
#include "platform/host/errno_map.h"
#include "platform/host/host_config.h"
#include "platform/host/path_mapping.h"
#include "platform/host/share_table.h"
#include "platform/text.h"
#include "platform/windows_path.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

bool Fail(uint32_t error) {
  SetLastError(error);
  return false;
}

uint64_t ToFileTime(int64_t seconds, uint32_t nanoseconds) {
  constexpr int64_t EpochDifference = 11644473600; // 1601-01-01 to 1970-01-01 in seconds
  return static_cast<uint64_t>((seconds + EpochDifference) * 10000000 + nanoseconds / 100);
}

bool StatPath(const std::string& hostPath, struct stat& st) {
  if (::stat(hostPath.c_str(), &st) == 0)
    return true;
  host::SetLastErrorFromErrno(hostPath);
  return false;
}

// st is the entry's own lstat: a link reports its own times and no size, as on Windows.
void FillAttributeData(const std::string& hostPath, const struct stat& st,
                       FileAttributeData& data) {
  data.attributes = host::GetHostAttributes(hostPath, st);
  data.lastWriteTime = ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  data.lastAccessTime = ToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  data.creationTime = data.lastWriteTime;
  struct statx sx;
  if (::statx(AT_FDCWD, hostPath.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) == 0 &&
      (sx.stx_mask & STATX_BTIME))
    data.creationTime = ToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
  data.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
}

// Windows' wildcard match, ignoring case: "*" any run, "?" one character.
bool MatchesPattern(std::u16string_view name, std::u16string_view pattern) {
  size_t n = 0, p = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == u'?' || CharUpper(pattern[p]) == CharUpper(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*')
    ++p;
  return p == pattern.size();
}

std::u16string UpperName(std::u16string_view name) {
  std::u16string upper(name);
  for (auto& c : upper)
    c = CharUpper(c);
  return upper;
}

struct FindState {
  std::vector<FindData> entries;
  size_t next = 0;
};

std::mutex findMutex;
std::map<FindHandle, std::unique_ptr<FindState>> finds;
FindHandle nextFind = 1;

// The file of this host path, held for deleting or renaming (DELETE access, everything
// shared), so that a holder without FileShareDelete stops the operation.
bool HoldForDelete(const struct stat& st, host::ShareAccess& hold) {
  return hold.Acquire(st, DeleteAccess, FileShareRead | FileShareWrite | FileShareDelete);
}

// Maps path and reads the entry itself (a link is not followed).
bool MapAndLstat(std::u16string_view path, std::string& hostPath, struct stat& st) {
  if (!host::MapToHostPath(path, hostPath))
    return false;
  if (::lstat(hostPath.c_str(), &st) == 0)
    return true;
  host::SetLastErrorFromErrno(hostPath);
  return false;
}

std::mutex currentMutex;
std::u16string currentFolder; // empty until first asked

bool IsDriveRoot(const std::u16string& full) {
  WindowsPath parsed;
  return ParseFullPath(full, parsed) && parsed.components.empty();
}

// The last component of a Windows path as written, for renames that change only its case.
std::u16string GivenName(std::u16string_view path) {
  size_t cut = path.find_last_of(u"\\/");
  return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

bool CopyData(int from, int to) {
  std::vector<char> buffer(1 << 20);
  while (true) {
    ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return Fail(host::WindowsErrorFromErrno(errno));
    if (n == 0)
      return true;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(to, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR)
        continue;
      if (w < 0)
        return Fail(host::WindowsErrorFromErrno(errno));
      done += w;
    }
  }
}

} // namespace

uint32_t GetFileAttributes(std::u16string_view path) {
  std::string hostPath;
  struct stat st;
  if (!MapAndLstat(path, hostPath, st))
    return InvalidFileAttributes;
  return host::GetHostAttributes(hostPath, st);
}

bool GetFileAttributesEx(std::u16string_view path, FileAttributeData& data) {
  std::string hostPath;
  struct stat st;
  if (!MapAndLstat(path, hostPath, st))
    return false;
  FillAttributeData(hostPath, st, data);
  return true;
}

bool SetFileAttributes(std::u16string_view path, uint32_t attributes) {
  std::string hostPath;
  struct stat st;
  if (!MapAndLstat(path, hostPath, st))
    return false;
  return host::SetHostAttributes(hostPath, st, attributes);
}

FindHandle FindFirstFile(std::u16string_view pattern, FindData& data) {
  size_t cut = pattern.find_last_of(u"\\/:");
  std::u16string folder(cut == std::u16string_view::npos ? u"." : pattern.substr(0, cut + 1));
  std::u16string mask(cut == std::u16string_view::npos ? pattern : pattern.substr(cut + 1));
  if (mask.empty()) {
    SetLastError(ErrorFileNotFound);
    return InvalidFindHandle;
  }
  if (mask == u"*.*")
    mask = u"*";
  // The limit holds for the whole pattern: the folder's full form plus the mask.
  std::string hostFolder;
  host::PathLengthLimit limit = host::FileCallLimit;
  limit.length = mask.size() < limit.length ? limit.length - mask.size() : 0;
  if (!host::MapToHostPath(folder, hostFolder, limit))
    return InvalidFindHandle;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(hostFolder.c_str()), ::closedir);
  if (!dir) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ErrorPathNotFound
                                                     : host::WindowsErrorFromErrno(errno));
    return InvalidFindHandle;
  }
  auto state = std::make_unique<FindState>();
  std::u16string fullFolder;
  bool atRoot = folder[0] != u'/' && GetFullPathName(folder, fullFolder) && IsDriveRoot(fullFolder);
  bool atLinuxRoot = hostFolder == "/" || hostFolder == "//";
  while (dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    bool dots = name == "." || name == "..";
    if (dots && (atRoot || atLinuxRoot))
      continue;
    std::u16string wide = Utf8ToUtf16(name);
    if (!MatchesPattern(wide, mask))
      continue;
    std::string hostPath = hostFolder + "/" + name;
    struct stat st;
    if (::lstat(hostPath.c_str(), &st) != 0)
      continue; // an entry that vanished meanwhile
    FindData found;
    FillAttributeData(hostPath, st, found);
    found.fileName = std::move(wide);
    state->entries.push_back(std::move(found));
  }
  std::sort(state->entries.begin(), state->entries.end(), [](const FindData& a, const FindData& b) {
    bool aDots = a.fileName == u"." || a.fileName == u"..";
    bool bDots = b.fileName == u"." || b.fileName == u"..";
    if (aDots != bDots)
      return aDots;
    return UpperName(a.fileName) < UpperName(b.fileName);
  });
  if (state->entries.empty()) {
    SetLastError(ErrorFileNotFound);
    return InvalidFindHandle;
  }
  data = state->entries[0];
  state->next = 1;
  std::lock_guard lock(findMutex);
  FindHandle handle = nextFind++;
  finds[handle] = std::move(state);
  SetLastError(ErrorSuccess);
  return handle;
}

bool FindNextFile(FindHandle find, FindData& data) {
  std::lock_guard lock(findMutex);
  auto it = finds.find(find);
  if (it == finds.end())
    return Fail(ErrorInvalidHandle);
  FindState& state = *it->second;
  if (state.next >= state.entries.size())
    return Fail(ErrorNoMoreFiles);
  data = state.entries[state.next++];
  return true;
}

bool FindClose(FindHandle find) {
  std::lock_guard lock(findMutex);
  if (finds.erase(find) == 0)
    return Fail(ErrorInvalidHandle);
  return true;
}

bool CopyFile(std::u16string_view source, std::u16string_view target, bool failIfExists) {
  FileHandle in = CreateFile(source, GenericRead, FileShareRead | FileShareDelete,
                             CreationDisposition::OpenExisting);
  if (in == InvalidFileHandle)
    return false;
  // Both paths mapped already inside CreateFile; the source's attributes travel with it.
  FileAttributeData attributes;
  std::string hostSource;
  struct stat sourceStat;
  if (!host::MapToHostPath(source, hostSource) || ::fstat(static_cast<int>(in), &sourceStat) != 0) {
    uint32_t error = GetLastError();
    CloseHandle(in);
    return Fail(error == ErrorSuccess ? ErrorAccessDenied : error);
  }
  FillAttributeData(hostSource, sourceStat, attributes);
  FileHandle out =
      CreateFile(target, GenericWrite, FileShareNone,
                 failIfExists ? CreationDisposition::CreateNew : CreationDisposition::CreateAlways);
  if (out == InvalidFileHandle) {
    uint32_t error = GetLastError();
    CloseHandle(in);
    return Fail(error);
  }
  bool copied = CopyData(static_cast<int>(in), static_cast<int>(out));
  // A copied program stays runnable, as on Windows: the permission bits travel too.
  if (copied && ::fchmod(static_cast<int>(out), sourceStat.st_mode & 07777) != 0) {
    host::SetLastErrorFromErrno(hostSource);
    copied = false;
  }
  uint32_t error = GetLastError();
  if (copied) {
    struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    ::futimens(static_cast<int>(out), times);
  }
  CloseHandle(out);
  CloseHandle(in);
  if (!copied) {
    // A partial file would pass for a copy.
    std::string hostTarget;
    if (host::MapToHostPath(target, hostTarget))
      ::unlink(hostTarget.c_str());
    return Fail(error);
  }
  return SetFileAttributes(target, attributes.attributes | FileAttributeArchive);
}

bool MoveFileEx(std::u16string_view source, std::u16string_view target, uint32_t flags) {
  std::string from, to;
  struct stat sourceStat, targetStat;
  if (!MapAndLstat(source, from, sourceStat) || !host::MapToHostPath(target, to))
    return false;
  host::ShareAccess sourceHold, targetHold;
  if (!S_ISDIR(sourceStat.st_mode) && !HoldForDelete(sourceStat, sourceHold))
    return false;
  bool targetExists = ::lstat(to.c_str(), &targetStat) == 0;
  if (targetExists && targetStat.st_dev == sourceStat.st_dev &&
      targetStat.st_ino == sourceStat.st_ino) {
    // The target names the source itself (the case-insensitive mapping found it): a rename
    // that changes the case of the name only.
    size_t slash = to.find_last_of('/');
    to = to.substr(0, slash + 1) + Utf16ToUtf8(GivenName(target));
    if (::rename(from.c_str(), to.c_str()) != 0) {
      host::SetLastErrorFromErrno(to);
      return false;
    }
    return true;
  }
  if (targetExists) {
    if (!(flags & MoveFileReplaceExisting))
      return Fail(ErrorAlreadyExists);
    if (S_ISDIR(targetStat.st_mode) || S_ISDIR(sourceStat.st_mode))
      return Fail(ErrorAccessDenied);
    if (host::GetHostAttributes(to, targetStat) & FileAttributeReadOnly)
      return Fail(ErrorAccessDenied);
    if (!HoldForDelete(targetStat, targetHold))
      return false;
  }
  int rc = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                       targetExists ? 0 : RENAME_NOREPLACE);
  if (rc != 0 && errno == EINVAL && !targetExists) // a file system without RENAME_NOREPLACE
    rc = ::rename(from.c_str(), to.c_str());
  if (rc == 0) {
    if (targetExists)
      host::ForgetHostAttributes(targetStat);
    return true;
  }
  if (errno == EEXIST)
    return Fail(ErrorAlreadyExists);
  if (errno != EXDEV) {
    host::SetLastErrorFromErrno(to);
    return false;
  }
  if (!(flags & MoveFileCopyAllowed) || S_ISDIR(sourceStat.st_mode))
    return Fail(ErrorNotSameDevice);
  sourceHold.Release();
  targetHold.Release();
  if (!CopyFile(source, target, !(flags & MoveFileReplaceExisting)))
    return false;
  // The source keeps its read-only attribute through the copy; clear it to delete it.
  uint32_t attributes = GetFileAttributes(source);
  if (attributes != InvalidFileAttributes && (attributes & FileAttributeReadOnly))
    SetFileAttributes(source, attributes & ~FileAttributeReadOnly);
  return DeleteFile(source);
}

bool DeleteFile(std::u16string_view path) {
  std::string hostPath;
  struct stat st;
  if (!MapAndLstat(path, hostPath, st))
    return false;
  uint32_t attributes = host::GetHostAttributes(hostPath, st);
  if (attributes & (FileAttributeDirectory | FileAttributeReadOnly))
    return Fail(ErrorAccessDenied);
  host::ShareAccess hold;
  if (!HoldForDelete(st, hold))
    return false;
  // A running program's file can be renamed, but not deleted.
  if (hold.IsRunningImage(st))
    return Fail(ErrorAccessDenied);
  if (::unlink(hostPath.c_str()) != 0) {
    host::SetLastErrorFromErrno(hostPath);
    return false;
  }
  if (st.st_nlink <= 1)
    host::ForgetHostAttributes(st);
  return true;
}

bool CreateDirectory(std::u16string_view path) {
  std::string hostPath;
  if (!host::MapToHostPath(path, hostPath, {MaxDirectoryPath, ErrorFilenameExcedRange}))
    return false;
  if (::mkdir(hostPath.c_str(), 0777) == 0)
    return true;
  if (errno == ENOENT)
    return Fail(ErrorPathNotFound);
  host::SetLastErrorFromErrno(hostPath);
  return false;
}

bool RemoveDirectory(std::u16string_view path) {
  std::string hostPath;
  struct stat st;
  if (!MapAndLstat(path, hostPath, st))
    return false;
  uint32_t attributes = host::GetHostAttributes(hostPath, st);
  if (!(attributes & FileAttributeDirectory))
    return Fail(ErrorDirectory);
  if (attributes & FileAttributeReadOnly)
    return Fail(ErrorAccessDenied);
  // A link to a folder goes as a link: removing it never touches what it points to.
  if (S_ISLNK(st.st_mode) ? ::unlink(hostPath.c_str()) != 0 : ::rmdir(hostPath.c_str()) != 0) {
    host::SetLastErrorFromErrno(hostPath);
    return false;
  }
  host::ForgetHostAttributes(st);
  return true;
}

std::u16string GetTempPath() {
  // The profile's folder: the Windows environment (TMP, TEMP) is not the Linux one.
  return u"C:\\Users\\" + Utf8ToUtf16(host::LoadHostConfig().user) + u"\\AppData\\Local\\Temp\\";
}

uint32_t GetTempFileName(std::u16string_view folder, std::u16string_view prefix, uint32_t unique,
                         std::u16string& fileName) {
  std::u16string base(folder);
  if (!base.empty() && !IsPathSeparator(base.back()))
    base += u'\\';
  base += prefix.substr(0, 3);
  auto nameOf = [&](uint32_t number) {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%X", number & 0xFFFF);
    return base + Utf8ToUtf16(hex) + u".tmp";
  };
  if (unique != 0) {
    fileName = nameOf(unique);
    return unique & 0xFFFF ? unique & 0xFFFF : unique;
  }
  uint32_t attributes = GetFileAttributes(folder);
  if (attributes == InvalidFileAttributes || !(attributes & FileAttributeDirectory)) {
    SetLastError(ErrorDirectory);
    return 0;
  }
  // Start somewhere that differs between calls and processes, as the tick count does.
  static std::atomic<uint32_t> counter{0};
  auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  uint32_t start = static_cast<uint32_t>(ticks ^ (static_cast<uint32_t>(::getpid()) << 8)) +
                   counter.fetch_add(1);
  for (uint32_t i = 0; i < 0xFFFF; ++i) {
    uint32_t number = (start + i) % 0xFFFF + 1; // 1..0xFFFF: 0 means failure
    std::u16string candidate = nameOf(number);
    FileHandle file =
        CreateFile(candidate, GenericWrite, FileShareNone, CreationDisposition::CreateNew);
    if (file != InvalidFileHandle) {
      CloseHandle(file);
      fileName = candidate;
      SetLastError(ErrorSuccess);
      return number;
    }
    uint32_t error = GetLastError();
    if (error != ErrorFileExists && error != ErrorAccessDenied)
      return 0;
  }
  SetLastError(ErrorFileExists);
  return 0;
}

bool GetFullPathName(std::u16string_view path, std::u16string& fullPath) {
  if (path.empty())
    return Fail(ErrorInvalidName);
  if (path[0] == u'/' && (path.size() == 1 || path[1] != u'/')) {
    fullPath = std::u16string(path); // a Linux path (tools) is full already
    return true;
  }
  // A full path needs no current folder, and asking for it would map the process's folder.
  PathRoot form = ClassifyPath(path);
  bool relative =
      form == PathRoot::Relative || form == PathRoot::DriveRelative || form == PathRoot::Rooted;
  if (!GetFullWindowsPath(path, relative ? GetCurrentDirectory() : std::u16string(), fullPath))
    return Fail(ErrorInvalidName);
  return true;
}

bool GetLongPathName(std::u16string_view path, std::u16string& longPath) {
  if (GetFileAttributes(path) == InvalidFileAttributes)
    return false;
  longPath = std::u16string(path);
  return true;
}

std::u16string GetCurrentDirectory() {
  std::lock_guard lock(currentMutex);
  if (currentFolder.empty()) {
    char cwd[PATH_MAX];
    std::u16string windows;
    if (::getcwd(cwd, sizeof(cwd)) && host::MapToWindowsPath(cwd, windows))
      currentFolder = windows;
    else
      currentFolder = u"C:\\";
  }
  return currentFolder;
}

bool SetCurrentDirectory(std::u16string_view path) {
  std::u16string full;
  if (!path.empty() && path[0] == u'/' && (path.size() == 1 || path[1] != u'/')) {
    if (!host::MapToWindowsPath(Utf16ToUtf8(path), full))
      return false;
  } else if (!GetFullPathName(path, full)) {
    return false;
  }
  // The current folder is kept with a final backslash and its NUL within MAX_PATH.
  bool endsInSeparator = !full.empty() && full.back() == u'\\';
  host::PathLengthLimit limit{endsInSeparator ? MaxPath : MaxPath - 1, ErrorFilenameExcedRange};
  std::string hostPath;
  struct stat st;
  if (!host::MapToHostPath(full, hostPath, limit) || !StatPath(hostPath, st))
    return false;
  if (!S_ISDIR(st.st_mode))
    return Fail(ErrorDirectory);
  // Processes started from here inherit the Linux folder as well.
  if (::chdir(hostPath.c_str()) != 0) {
    host::SetLastErrorFromErrno(hostPath);
    return false;
  }
  if (full.size() > 3 && full.back() == u'\\')
    full.pop_back();
  std::lock_guard lock(currentMutex);
  currentFolder = full;
  return true;
}

} // namespace platform
