// Byte streams: the abstract TStream, an owning memory stream, a read-only view over memory
// that someone else owns, and a file stream on the platform's files.
//
// A stream is used by one thread at a time.
#pragma once

#include "ZUT/Base/exceptions.h"
#include "platform/file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class EStreamError : public Exception {
public:
  using Exception::Exception;
};
class EReadError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
// A failed open or create carries the system's error code: by the time a handler runs, the
// unwinding and the message text may have called the system again, which on Windows resets
// the thread's last error.
class EFileStreamError : public EStreamError {
public:
  EFileStreamError(std::u16string message, uint32_t errorCode)
      : EStreamError(std::move(message)), errorCode_(errorCode) {}
  uint32_t ErrorCode() const noexcept { return errorCode_; }

private:
  uint32_t errorCode_;
};
class EFOpenError : public EFileStreamError {
public:
  using EFileStreamError::EFileStreamError;
};
class EFCreateError : public EFileStreamError {
public:
  using EFileStreamError::EFileStreamError;
};

using platform::SeekOrigin;

class TStream {
public:
  virtual ~TStream() = default;

  // Reads up to count bytes; returns how many were read (0 at the end).
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes up to count bytes; returns how many were written.
  virtual size_t Write(const void* buffer, size_t count) = 0;
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
  virtual int64_t Size();
  // Grows or truncates; a stream that cannot change its size raises EStreamError.
  virtual void SetSize(int64_t size);

  int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, SeekOrigin::Begin); }

  // Exactly count bytes or EReadError "Stream read error" / EWriteError "Stream write error".
  void ReadBuffer(void* buffer, size_t count);
  void WriteBuffer(const void* buffer, size_t count);
  void WriteBytes(std::string_view bytes) { WriteBuffer(bytes.data(), bytes.size()); }
  // Copies count bytes from source's position; count 0 copies the whole source from its start.
  int64_t CopyFrom(TStream& source, int64_t count);
};

// A stream over a growable byte buffer that it owns.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t size) override;

  void Clear();
  const uint8_t* Memory() const { return data_.data(); }
  uint8_t* Memory() { return data_.data(); }
  std::vector<uint8_t>& Bytes() { return data_; }
  const std::vector<uint8_t>& Bytes() const { return data_; }
  std::string_view View() const {
    return {reinterpret_cast<const char*>(data_.data()), data_.size()};
  }

  void LoadFromStream(TStream& source);
  void LoadFromFile(std::u16string_view fileName);
  void SaveToStream(TStream& target);
  void SaveToFile(std::u16string_view fileName);

private:
  std::vector<uint8_t> data_;
  size_t position_ = 0;
};

// A read-only stream over memory owned by someone else, which must outlive it. Lets a
// caller hand out part of a larger buffer without copying it.
class TMemoryViewStream : public TStream {
public:
  TMemoryViewStream(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override; // raises EWriteError
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(size_); }
  const uint8_t* Memory() const { return data_; }

private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// A raw-data resource of the running executable, read in place. Memory the reader has gone
// past is given back to the system as it reads on, so that decoding a large resource does not
// keep both its compressed and its decoded form in memory.
class TResourceStream : public TMemoryViewStream {
public:
  using TMemoryViewStream::TMemoryViewStream;
  size_t Read(void* buffer, size_t count) override;

private:
  size_t released_ = 0; // everything before this offset has been given back
};

// Open modes, as combinations of one access mode and one share mode.
enum : uint32_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
};

// A file on the platform's file system, opened through its extended form when the path is too
// long for the system (file_system.h); FileName stays as given. Opening failures raise EFOpenError
// "Cannot open file \"%s\". %s" or EFCreateError "Cannot create file \"%s\". %s".
class TFileStream : public TStream {
public:
  TFileStream(std::u16string_view fileName, uint32_t mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;

  const std::u16string& FileName() const { return fileName_; }
  platform::FileHandle Handle() const { return handle_; }

private:
  std::u16string fileName_;
  platform::FileHandle handle_ = platform::InvalidFileHandle;
};
