#include "ZUT/Base/zip_compressor.h"

#include "ZUT/Base/file_system.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/text.h"

#include <algorithm>
#include <ctime>
#include <libdeflate.h>
#include <zlib.h>

namespace zut {
namespace {

// Seconds between the FILETIME epoch (1601) and the Unix epoch (1970).
constexpr int64_t FileTimeToUnixSeconds = 11644473600;

// Zip stores the local time of the file's last change, to two seconds, from 1980 to 2107;
// times outside that range are clamped to its ends.
ZipEntryInfo DosDateTime(uint64_t fileTime) {
  std::time_t seconds =
      static_cast<std::time_t>(static_cast<int64_t>(fileTime / 10000000) - FileTimeToUnixSeconds);
  std::tm local{};
  ZipEntryInfo info;
  if (!localtime_r(&seconds, &local) || local.tm_year < 80) {
    info.DosDate = (1 << 5) | 1; // 1980-01-01 00:00:00
    return info;
  }
  if (local.tm_year > 207) {
    info.DosDate = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    info.DosTime = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    return info;
  }
  info.DosDate = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                       local.tm_mday);
  info.DosTime =
      static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return info;
}

// The piece that ends an entry whose file could not be read: the cause's message as EOSError
// words it, and the file's size as the file system reports it.
ZipPiece FailedPiece(const ZipSource& source, uint32_t osErrorCode, std::u16string message = {}) {
  ZipPiece piece;
  piece.Failed = true;
  piece.OsErrorCode = osErrorCode;
  piece.Message = message.empty() ? EOSError(osErrorCode).Message() : std::move(message);
  piece.FileSize = FileSize(source.FileName);
  return piece;
}

// Fills buffer from the file; false with the last error set when a read fails. Fewer bytes
// than asked (the file ended early) is not a failure: the entry holds what was read.
bool ReadFully(platform::FileHandle file, uint8_t* buffer, size_t size, size_t& done) {
  done = 0;
  while (done < size) {
    uint32_t ask = static_cast<uint32_t>(std::min<size_t>(size - done, 1u << 30));
    uint32_t got = 0;
    if (!platform::ReadFile(file, buffer + done, ask, got))
      return false;
    if (got == 0)
      break;
    done += got;
  }
  return true;
}

class SourceFile {
public:
  explicit SourceFile(std::u16string_view path)
      : handle_(platform::CreateFile(ExtendedLengthPath(path), platform::GenericRead,
                                     platform::FileShareRead,
                                     platform::CreationDisposition::OpenExisting)) {}
  ~SourceFile() {
    if (handle_ != platform::InvalidFileHandle)
      platform::CloseHandle(handle_);
  }
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  platform::FileHandle Handle() const { return handle_; }

private:
  platform::FileHandle handle_;
};

struct DeflateCompressor {
  explicit DeflateCompressor(int level) : handle(libdeflate_alloc_compressor(level)) {}
  ~DeflateCompressor() { libdeflate_free_compressor(handle); }
  DeflateCompressor(const DeflateCompressor&) = delete;
  DeflateCompressor& operator=(const DeflateCompressor&) = delete;
  libdeflate_compressor* handle;
};

struct ZlibStream {
  explicit ZlibStream(int level) {
    ok = deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~ZlibStream() {
    if (ok)
      deflateEnd(&stream);
  }
  ZlibStream(const ZlibStream&) = delete;
  ZlibStream& operator=(const ZlibStream&) = delete;
  z_stream stream{};
  bool ok = false;
};

} // namespace

// What one helper thread keeps from file to file.
struct TZUTZipCompressor::Helper {
  explicit Helper(int level) : Deflate(level) {}
  DeflateCompressor Deflate;
  std::vector<uint8_t> Input;
};

TZUTZipCompressor::TZUTZipCompressor(const std::vector<ZipSource>& files, int level,
                                     unsigned threads)
    : files_(files), level_(level), jobs_(files.size()) {
  if (threads == 0)
    threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(files.size(), 1)));
  for (unsigned i = 0; i < threads; ++i)
    helpers_.emplace_back([this] { Work(); });
}

TZUTZipCompressor::~TZUTZipCompressor() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& helper : helpers_)
    helper.join();
}

bool TZUTZipCompressor::Next(ZipPiece& piece) {
  std::unique_lock lock(mutex_);
  if (current_ >= jobs_.size())
    return false;
  changed_.wait(lock, [&] { return !jobs_[current_].Pieces.empty(); });
  piece = std::move(jobs_[current_].Pieces.front());
  jobs_[current_].Pieces.pop_front();
  queuedBytes_ -= piece.Data.size();
  if (piece.Failed)
    current_ = jobs_.size();
  else if (piece.Last)
    ++current_;
  lock.unlock();
  changed_.notify_all();
  return true;
}

void TZUTZipCompressor::Work() {
  Helper helper(level_);
  for (;;) {
    size_t index;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] {
        return stopping_ || nextToTake_ >= jobs_.size() || nextToTake_ < current_ + LookAheadFiles;
      });
      if (stopping_ || nextToTake_ >= jobs_.size())
        return;
      index = nextToTake_++;
    }
    try {
      Compress(index, helper);
    } catch (const Stopped&) {
      return;
    }
  }
}

void TZUTZipCompressor::Emit(size_t index, ZipPiece piece) {
  piece.Index = index;
  size_t bytes = piece.Data.size();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] {
    return stopping_ || index == current_ || queuedBytes_ + bytes <= LookAheadBytes;
  });
  if (stopping_)
    throw Stopped();
  if (piece.Failed)
    nextToTake_ = jobs_.size(); // nothing after a failed file is read
  jobs_[index].Pieces.push_back(std::move(piece));
  queuedBytes_ += bytes;
  lock.unlock();
  changed_.notify_all();
}

void TZUTZipCompressor::Compress(size_t index, Helper& helper) {
  const ZipSource& source = files_[index];
  try {
    SourceFile file(source.FileName);
    if (file.Handle() == platform::InvalidFileHandle)
      return Emit(index, FailedPiece(source, platform::GetLastError()));
    int64_t size = 0;
    platform::FileAttributeData attributes;
    if (!platform::GetFileSize(file.Handle(), size) ||
        !platform::GetFileAttributesEx(ExtendedLengthPath(source.FileName), attributes))
      return Emit(index, FailedPiece(source, platform::GetLastError()));
    // Classic zip records sizes in 32 bits; 0xFFFFFFFF itself marks Zip64 values.
    if (size >= 0xFFFFFFFF)
      return Emit(index, FailedPiece(source, 0, u"The file is too large for a zip archive"));

    ZipPiece first;
    first.First = true;
    first.Info = DosDateTime(attributes.lastWriteTime);
    first.Info.Attributes =
        attributes.attributes & (platform::FileAttributeReadOnly | platform::FileAttributeHidden |
                                 platform::FileAttributeSystem | platform::FileAttributeArchive);

    if (static_cast<uint64_t>(size) <= WholeFileLimit) {
      std::vector<uint8_t>& input = helper.Input;
      input.resize(static_cast<size_t>(size));
      size_t read = 0;
      if (!ReadFully(file.Handle(), input.data(), input.size(), read))
        return Emit(index, FailedPiece(source, platform::GetLastError()));
      if (!helper.Deflate.handle)
        return Emit(index, FailedPiece(source, 0, u"Out of memory while compressing"));
      first.Data.resize(libdeflate_deflate_compress_bound(helper.Deflate.handle, read));
      size_t packed = libdeflate_deflate_compress(helper.Deflate.handle, input.data(), read,
                                                  first.Data.data(), first.Data.size());
      if (packed == 0)
        return Emit(index, FailedPiece(source, 0, u"The file could not be compressed"));
      first.Data.resize(packed);
      first.Last = true;
      first.Crc32 = libdeflate_crc32(0, input.data(), read);
      first.Size = read;
      return Emit(index, std::move(first));
    }

    ZlibStream zlib(level_);
    if (!zlib.ok)
      return Emit(index, FailedPiece(source, 0, u"Out of memory while compressing"));
    Emit(index, std::move(first));
    std::vector<uint8_t> input(StreamChunk);
    uint32_t crc = 0;
    uint64_t total = 0;
    for (;;) {
      size_t read = 0;
      if (!ReadFully(file.Handle(), input.data(), input.size(), read))
        return Emit(index, FailedPiece(source, platform::GetLastError()));
      crc = libdeflate_crc32(crc, input.data(), read);
      total += read;
      bool end = read < input.size();
      zlib.stream.next_in = input.data();
      zlib.stream.avail_in = static_cast<uInt>(read);
      int status;
      do {
        ZipPiece piece;
        piece.Data.resize(StreamChunk / 2);
        zlib.stream.next_out = piece.Data.data();
        zlib.stream.avail_out = static_cast<uInt>(piece.Data.size());
        status = deflate(&zlib.stream, end ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR)
          return Emit(index, FailedPiece(source, 0, u"The file could not be compressed"));
        piece.Data.resize(piece.Data.size() - zlib.stream.avail_out);
        if (!piece.Data.empty())
          Emit(index, std::move(piece));
      } while (zlib.stream.avail_out == 0 || (end && status != Z_STREAM_END));
      if (end)
        break;
    }
    if (total >= 0xFFFFFFFF) // the file grew while it was read
      return Emit(index, FailedPiece(source, 0, u"The file is too large for a zip archive"));
    ZipPiece last;
    last.Last = true;
    last.Crc32 = crc;
    last.Size = total;
    Emit(index, std::move(last));
  } catch (const Stopped&) {
    throw;
  } catch (const std::exception& e) {
    // Memory running out, or a text that cannot be converted: the entry fails, the run
    // does not crash.
    Emit(index, FailedPiece(source, 0, platform::Utf8ToUtf16(e.what())));
  }
}

} // namespace zut
