#include "ZUT/Base/streams.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/format.h"
#include "platform/errors.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstring>
#include <limits>

int64_t TStream::Size() {
  int64_t position = Seek(0, SeekOrigin::Current);
  int64_t size = Seek(0, SeekOrigin::End);
  Seek(position, SeekOrigin::Begin);
  return size;
}

void TStream::SetSize(int64_t) {
  throw EStreamError(u"Stream size cannot be changed");
}

void TStream::ReadBuffer(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    size_t n = Read(out, count);
    if (n == 0)
      throw EReadError(u"Stream read error");
    out += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  const auto* in = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    size_t n = Write(in, count);
    if (n == 0)
      throw EWriteError(u"Stream write error");
    in += n;
    count -= n;
  }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  constexpr size_t blockSize = 1 << 20;
  std::vector<uint8_t> block(static_cast<size_t>(std::min<int64_t>(count, blockSize)));
  int64_t left = count;
  while (left > 0) {
    size_t n = static_cast<size_t>(std::min<int64_t>(left, blockSize));
    source.ReadBuffer(block.data(), n);
    WriteBuffer(block.data(), n);
    left -= static_cast<int64_t>(n);
  }
  return count;
}

namespace {
// Resolves a seek against a size; raises for a position before the start.
size_t SeekTarget(int64_t offset, SeekOrigin origin, size_t position, size_t size) {
  int64_t base = origin == SeekOrigin::Begin     ? 0
                 : origin == SeekOrigin::Current ? static_cast<int64_t>(position)
                                                 : static_cast<int64_t>(size);
  int64_t target = base + offset;
  if (target < 0)
    throw EStreamError(u"Invalid stream position");
  return static_cast<size_t>(target);
}
} // namespace

size_t TMemoryStream::Read(void* buffer, size_t count) {
  if (position_ >= data_.size())
    return 0;
  size_t n = std::min(count, data_.size() - position_);
  std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0)
    return 0;
  if (position_ + count > data_.size())
    data_.resize(position_ + count);
  std::memcpy(data_.data() + position_, buffer, count);
  position_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  position_ = SeekTarget(offset, origin, position_, data_.size());
  return static_cast<int64_t>(position_);
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0)
    throw EStreamError(u"Invalid stream size");
  data_.resize(static_cast<size_t>(size));
  position_ = std::min(position_, data_.size());
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  int64_t size = source.Size();
  data_.resize(static_cast<size_t>(size));
  if (size > 0)
    source.ReadBuffer(data_.data(), data_.size());
  position_ = 0;
}

void TMemoryStream::LoadFromFile(std::u16string_view fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& target) {
  if (!data_.empty())
    target.WriteBuffer(data_.data(), data_.size());
}

void TMemoryStream::SaveToFile(std::u16string_view fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

size_t TMemoryViewStream::Read(void* buffer, size_t count) {
  if (position_ >= size_)
    return 0;
  size_t n = std::min(count, size_ - position_);
  std::memcpy(buffer, data_ + position_, n);
  position_ += n;
  return n;
}

size_t TMemoryViewStream::Write(const void*, size_t) {
  throw EWriteError(u"Stream write error");
}

int64_t TMemoryViewStream::Seek(int64_t offset, SeekOrigin origin) {
  position_ = SeekTarget(offset, origin, position_, size_);
  return static_cast<int64_t>(position_);
}

size_t TResourceStream::Read(void* buffer, size_t count) {
  size_t n = TMemoryViewStream::Read(buffer, count);
  // Given back in steps of a few MiB: each step is one system call.
  constexpr size_t step = 4 << 20;
  size_t position = static_cast<size_t>(Position());
  if (position >= released_ + step) {
    platform::ReleaseResourcePages(Memory() + released_, position - released_);
    released_ = position;
  }
  return n;
}

namespace {
uint32_t ShareModeOf(uint32_t mode) {
  switch (mode & 0xF0) {
  case fmShareDenyWrite:
    return platform::FileShareRead;
  case fmShareDenyRead:
    return platform::FileShareWrite;
  case fmShareDenyNone:
    return platform::FileShareRead | platform::FileShareWrite;
  default: // exclusive or compatibility
    return platform::FileShareNone;
  }
}
} // namespace

TFileStream::TFileStream(std::u16string_view fileName, uint32_t mode) : fileName_(fileName) {
  // Every file the foundation reads or writes through a stream (INI and language files,
  // packages, the uninstall data) may lie below a deep destination.
  const std::u16string systemName = zut::ExtendedLengthPath(fileName);
  if ((mode & 0xFF00) == fmCreate) {
    handle_ = platform::CreateFile(systemName, platform::GenericRead | platform::GenericWrite,
                                   ShareModeOf(mode), platform::CreationDisposition::CreateAlways);
    if (handle_ == platform::InvalidFileHandle) {
      const uint32_t error = platform::GetLastError();
      throw EFCreateError(
          zut::Format(u"Cannot create file \"%s\". %s", {fileName, zut::SysErrorMessage(error)}),
          error);
    }
    return;
  }
  uint32_t access = (mode & 3) == fmOpenWrite       ? platform::GenericWrite
                    : (mode & 3) == fmOpenReadWrite ? platform::GenericRead | platform::GenericWrite
                                                    : platform::GenericRead;
  handle_ = platform::CreateFile(systemName, access, ShareModeOf(mode),
                                 platform::CreationDisposition::OpenExisting);
  if (handle_ == platform::InvalidFileHandle) {
    const uint32_t error = platform::GetLastError();
    throw EFOpenError(
        zut::Format(u"Cannot open file \"%s\". %s", {fileName, zut::SysErrorMessage(error)}),
        error);
  }
}

TFileStream::~TFileStream() {
  if (handle_ != platform::InvalidFileHandle)
    platform::CloseHandle(handle_);
}

size_t TFileStream::Read(void* buffer, size_t count) {
  uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(count, 1u << 30));
  uint32_t read = 0;
  if (!platform::ReadFile(handle_, buffer, chunk, read))
    RaiseLastOSError();
  return read;
}

size_t TFileStream::Write(const void* buffer, size_t count) {
  uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(count, 1u << 30));
  uint32_t written = 0;
  if (!platform::WriteFile(handle_, buffer, chunk, written))
    RaiseLastOSError();
  return written;
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t position = 0;
  if (!platform::SetFilePointer(handle_, offset, origin, &position))
    RaiseLastOSError();
  return position;
}

void TFileStream::SetSize(int64_t size) {
  int64_t position = Position();
  Seek(size, SeekOrigin::Begin);
  if (!platform::SetEndOfFile(handle_))
    RaiseLastOSError();
  Seek(std::min(position, size), SeekOrigin::Begin);
}
