// Win32 backend of the file system. Every path that reaches a file call goes through
// win32::FilePath, so paths beyond the classic length limit work.
//   [x] GetFileAttributes, GetFileAttributesEx, SetFileAttributes
//   [x] FindFirstFile, FindNextFile, FindClose         FindFirstFileW and friends; entries
//                                                      come in the file system's order (sorted
//                                                      on NTFS, not on FAT or under Wine)
//   [x] CopyFile, MoveFileEx, DeleteFile                CopyFileW, MoveFileExW, DeleteFileW
//   [x] CreateDirectory, RemoveDirectory
//   [x] GetTempPath, GetTempFileName
//   [x] GetFullPathName, GetLongPathName
//   [x] GetCurrentDirectory, SetCurrentDirectory
#include "platform/file_system.h"

#include "platform/errors.h"
#include "platform/win32/win_support.h"

namespace platform {
namespace {

using win32::FilePath;
using win32::FromWide;

constexpr uint32_t SettableAttributes =
    FileAttributeReadOnly | FileAttributeHidden | FileAttributeSystem | FileAttributeArchive;

// WIN32_FIND_DATAW and WIN32_FILE_ATTRIBUTE_DATA name these fields alike.
template <typename Found> void FillAttributeData(const Found& found, FileAttributeData& data) {
  data.attributes = found.dwFileAttributes;
  data.creationTime = win32::FromFileTime(found.ftCreationTime);
  data.lastAccessTime = win32::FromFileTime(found.ftLastAccessTime);
  data.lastWriteTime = win32::FromFileTime(found.ftLastWriteTime);
  data.size = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                  ? 0
                  : (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

void FillFindData(const WIN32_FIND_DATAW& found, FindData& data) {
  FillAttributeData(found, data);
  data.fileName = FromWide(found.cFileName);
  data.alternateFileName = FromWide(found.cAlternateFileName);
}

// What the file calls return for a prefixed path carries the prefix; the caller gave none.
std::u16string WithoutAddedPrefix(std::u16string_view asked, std::u16string result) {
  if (asked.starts_with(u"\\\\?\\"))
    return result;
  if (result.starts_with(u"\\\\?\\UNC\\"))
    return u"\\" + result.substr(7);
  if (result.starts_with(u"\\\\?\\"))
    return result.substr(4);
  return result;
}

} // namespace

uint32_t GetFileAttributes(std::u16string_view path) {
  return ::GetFileAttributesW(FilePath(path).c_str());
}

bool GetFileAttributesEx(std::u16string_view path, FileAttributeData& data) {
  WIN32_FILE_ATTRIBUTE_DATA found{};
  if (!::GetFileAttributesExW(FilePath(path).c_str(), GetFileExInfoStandard, &found))
    return false;
  FillAttributeData(found, data);
  return true;
}

bool SetFileAttributes(std::u16string_view path, uint32_t attributes) {
  uint32_t kept = attributes & SettableAttributes;
  return ::SetFileAttributesW(FilePath(path).c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
}

FindHandle FindFirstFile(std::u16string_view pattern, FindData& data) {
  WIN32_FIND_DATAW found{};
  HANDLE find = ::FindFirstFileW(FilePath(pattern).c_str(), &found);
  if (find == INVALID_HANDLE_VALUE)
    return InvalidFindHandle;
  FillFindData(found, data);
  return win32::FromHandle(find);
}

bool FindNextFile(FindHandle find, FindData& data) {
  WIN32_FIND_DATAW found{};
  if (!::FindNextFileW(win32::ToHandle(find), &found))
    return false;
  FillFindData(found, data);
  return true;
}

bool FindClose(FindHandle find) {
  return ::FindClose(win32::ToHandle(find));
}

bool CopyFile(std::u16string_view source, std::u16string_view target, bool failIfExists) {
  return ::CopyFileW(FilePath(source).c_str(), FilePath(target).c_str(), failIfExists);
}

bool MoveFileEx(std::u16string_view source, std::u16string_view target, uint32_t flags) {
  static_assert(MoveFileReplaceExisting == MOVEFILE_REPLACE_EXISTING &&
                MoveFileCopyAllowed == MOVEFILE_COPY_ALLOWED);
  return ::MoveFileExW(FilePath(source).c_str(), FilePath(target).c_str(), flags);
}

bool DeleteFile(std::u16string_view path) {
  return ::DeleteFileW(FilePath(path).c_str());
}

bool CreateDirectory(std::u16string_view path) {
  return ::CreateDirectoryW(FilePath(path).c_str(), nullptr);
}

bool RemoveDirectory(std::u16string_view path) {
  return ::RemoveDirectoryW(FilePath(path).c_str());
}

std::u16string GetTempPath() {
  std::u16string path;
  win32::FillBuffer(path, [](wchar_t* buffer, DWORD size) { return ::GetTempPathW(size, buffer); });
  return path;
}

uint32_t GetTempFileName(std::u16string_view folder, std::u16string_view prefix, uint32_t unique,
                         std::u16string& fileName) {
  wchar_t buffer[MAX_PATH + 1] = {};
  UINT number =
      ::GetTempFileNameW(win32::Wide(folder).c_str(), win32::Wide(prefix).c_str(), unique, buffer);
  if (number)
    fileName = FromWide(buffer);
  return number;
}

bool GetFullPathName(std::u16string_view path, std::u16string& fullPath) {
  if (path.empty()) {
    ::SetLastError(ErrorInvalidName);
    return false;
  }
  std::wstring wide = win32::Wide(path);
  return win32::FillBuffer(fullPath, [&](wchar_t* buffer, DWORD size) {
    return ::GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
  });
}

bool GetLongPathName(std::u16string_view path, std::u16string& longPath) {
  std::wstring wide = FilePath(path);
  std::u16string result;
  if (!win32::FillBuffer(result, [&](wchar_t* buffer, DWORD size) {
        return ::GetLongPathNameW(wide.c_str(), buffer, size);
      }))
    return false;
  longPath = WithoutAddedPrefix(path, std::move(result));
  return true;
}

std::u16string GetCurrentDirectory() {
  std::u16string path;
  win32::FillBuffer(
      path, [](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); });
  return path;
}

bool SetCurrentDirectory(std::u16string_view path) {
  return ::SetCurrentDirectoryW(win32::Wide(path).c_str());
}

} // namespace platform
