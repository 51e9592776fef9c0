// Files: open with Windows access rights, share modes and creation dispositions; read, write,
// seek, size. Paths are Windows paths (drive letters, UNC, the \\?\ prefix); the host backend
// also takes absolute Linux paths as they are, for the tools' convenience.
//
// Share modes hold between handles of one process and between processes of one emulated
// machine: an open whose access another handle's share mode denies, or whose share mode
// denies another handle's access, fails with ErrorSharingViolation. Opening for writing a file
// with the read-only attribute fails with ErrorAccessDenied; so does CreateAlways over a
// hidden or system file, since callers never pass matching attributes.
//
// Every call is thread-safe; failures set the last-error code (platform/errors.h). A
// successful CreateAlways or OpenAlways that found the file sets ErrorAlreadyExists.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

using FileHandle = intptr_t;
inline constexpr FileHandle InvalidFileHandle = -1;

// Access rights. Share modes are checked for the data rights only (read, write, delete), as
// Windows does: a handle opened with none of them neither conflicts nor denies.
enum : uint32_t {
  GenericRead = 0x80000000u,
  GenericWrite = 0x40000000u,
  GenericExecute = 0x20000000u,
  GenericAll = 0x10000000u,
  DeleteAccess = 0x00010000u,
  FileReadData = 0x0001u,
  FileWriteData = 0x0002u,
  FileAppendData = 0x0004u,
  FileReadAttributes = 0x0080u,
  FileWriteAttributes = 0x0100u,
};

enum : uint32_t {
  FileShareNone = 0,
  FileShareRead = 1,
  FileShareWrite = 2,
  FileShareDelete = 4,
};

enum class CreationDisposition : uint32_t {
  CreateNew = 1,
  CreateAlways = 2,
  OpenExisting = 3,
  OpenAlways = 4,
  TruncateExisting = 5,
};

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

FileHandle CreateFile(std::u16string_view path, uint32_t access, uint32_t share,
                      CreationDisposition disposition);
bool ReadFile(FileHandle file, void* buffer, uint32_t size, uint32_t& read);
bool WriteFile(FileHandle file, const void* buffer, uint32_t size, uint32_t& written);
bool SetFilePointer(FileHandle file, int64_t distance, SeekOrigin origin, int64_t* newPosition);
bool GetFileSize(FileHandle file, int64_t& size);
bool SetEndOfFile(FileHandle file);
bool CloseHandle(FileHandle file);

} // namespace platform
