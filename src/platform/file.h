// Files: open with Windows access rights, share modes and creation dispositions; read, write,
// seek, size. Paths are Windows paths (drive letters, UNC, the \\?\ prefix); the host backend
// also takes absolute Linux paths as they are, for the tools' convenience.
//
// Every call is thread-safe; failures set the last-error code (platform/errors.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

using FileHandle = intptr_t;
inline constexpr FileHandle InvalidFileHandle = -1;

enum : uint32_t {
  GenericRead = 0x80000000u,
  GenericWrite = 0x40000000u,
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
