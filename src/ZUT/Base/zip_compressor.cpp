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

// Deflate's window: a segment primed with this much of the data before it loses nothing to
// the cut.
constexpr size_t DictionarySize = 32u << 10;

} // namespace

// One segment of a large file: compressed by whichever helper takes it, joined in order by
// the helper that reads the file.
struct TZUTZipCompressor::Segment {
  size_t Owner = 0;
  bool Final = false;
  std::vector<uint8_t> Dictionary; // the last bytes of the segment before
  std::vector<uint8_t> Input;
  // Results, valid once Done (set under the lock).
  std::vector<uint8_t> Output;
  uint32_t Crc32 = 0;
  bool Ok = false;
  bool Done = false;

  void Compress(int level) {
    Crc32 = libdeflate_crc32(0, Input.data(), Input.size());
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return;
    Output.resize(deflateBound(&z, Input.size()) + 64);
    z.next_in = Input.data();
    z.avail_in = static_cast<uInt>(Input.size());
    z.next_out = Output.data();
    z.avail_out = static_cast<uInt>(Output.size());
    const int flush = Final ? Z_FINISH : Z_SYNC_FLUSH;
    int status = Dictionary.empty() ? Z_OK
                                    : deflateSetDictionary(&z, Dictionary.data(),
                                                           static_cast<uInt>(Dictionary.size()));
    while (status == Z_OK || status == Z_BUF_ERROR) {
      status = deflate(&z, flush);
      // A flush is complete when it left room in the output; Z_FINISH says so itself.
      if (Final ? status == Z_STREAM_END : (status == Z_OK && z.avail_out > 0)) {
        Ok = true;
        break;
      }
      if (z.avail_out > 0) // no progress without more room: not expected, not looped on
        break;
      size_t used = Output.size() - z.avail_out;
      Output.resize(Output.size() * 2);
      z.next_out = Output.data() + used;
      z.avail_out = static_cast<uInt>(Output.size() - used);
    }
    Output.resize(Output.size() - z.avail_out);
    deflateEnd(&z);
  }
};

// What one helper thread keeps from file to file.
struct TZUTZipCompressor::Helper {
  explicit Helper(int level) : Deflate(level) {}
  DeflateCompressor Deflate;
  std::vector<uint8_t> Input;
};

TZUTZipCompressor::TZUTZipCompressor(const std::vector<ZipSource>& files, int level,
                                     unsigned threads)
    : files_(files), level_(level) {
  if (threads == 0)
    threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(files.size(), 1)));
  try {
    for (unsigned i = 0; i < threads; ++i)
      helpers_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // Fewer helpers only make it slower; with none there is no one to do the work.
    if (helpers_.empty())
      throw;
  }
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
  if (ended_ || current_ >= files_.size())
    return false;
  changed_.wait(lock, [&] { return !window_.empty() && !window_.front().empty(); });
  piece = std::move(window_.front().front());
  window_.front().pop_front();
  queuedBytes_ -= piece.Data.capacity();
  if (piece.Failed) {
    ended_ = true;
  } else if (piece.Last) {
    window_.pop_front();
    ++current_;
  }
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
        return stopping_ || !segments_.empty() || ended_ || nextToTake_ >= files_.size() ||
               nextToTake_ < current_ + LookAheadFiles;
      });
      if (stopping_)
        return;
      // Segments first: a large file's reader waits for them.
      if (RunQueuedSegment(lock))
        continue;
      if (ended_ || nextToTake_ >= files_.size())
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
  // Counted as allocated: a compressed piece keeps the capacity its bound asked for.
  size_t bytes = piece.Data.capacity();
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] {
      return stopping_ || ended_ || index == current_ || queuedBytes_ + bytes <= LookAheadBytes ||
             !segments_.empty();
    });
    if (stopping_ || ended_)
      throw Stopped();
    if (index == current_ || queuedBytes_ + bytes <= LookAheadBytes)
      break;
    RunQueuedSegment(lock); // rather than idle while the look-ahead is full
  }
  if (piece.Failed) {
    nextToTake_ = files_.size(); // nothing after a failed file is read
    std::erase_if(segments_, [&](const auto& segment) { return segment->Owner == index; });
  }
  size_t slot = index - current_;
  if (window_.size() <= slot)
    window_.resize(slot + 1);
  window_[slot].push_back(std::move(piece));
  queuedBytes_ += bytes;
  lock.unlock();
  changed_.notify_all();
}

bool TZUTZipCompressor::RunQueuedSegment(std::unique_lock<std::mutex>& lock) {
  if (segments_.empty())
    return false;
  std::shared_ptr<Segment> segment = std::move(segments_.front());
  segments_.pop_front();
  lock.unlock();
  segment->Compress(level_);
  lock.lock();
  segment->Done = true;
  changed_.notify_all();
  return true;
}

void TZUTZipCompressor::CompressLarge(size_t index, platform::FileHandle file, uint64_t size,
                                      ZipPiece first) {
  const ZipSource& source = files_[index];
  Emit(index, std::move(first));
  std::deque<std::shared_ptr<Segment>> pending; // read, in file order
  std::vector<uint8_t> tail;                    // the end of the last segment read
  uint64_t read = 0;
  uint32_t crc = 0;
  while (read < size || !pending.empty()) {
    // Read ahead a few segments and offer them to every helper.
    while (read < size && pending.size() < SegmentsAhead) {
      auto segment = std::make_shared<Segment>();
      segment->Owner = index;
      segment->Input.resize(static_cast<size_t>(std::min<uint64_t>(SegmentSize, size - read)));
      size_t got = 0;
      if (!ReadFully(file, segment->Input.data(), segment->Input.size(), got))
        return Emit(index, FailedPiece(source, platform::GetLastError()));
      // Others may not write the file while it is open, so it cannot end early.
      if (got < segment->Input.size())
        return Emit(index, FailedPiece(source, platform::ErrorHandleEof));
      read += got;
      segment->Final = read == size;
      segment->Dictionary = std::move(tail);
      size_t keep = std::min(DictionarySize, segment->Input.size());
      tail.assign(segment->Input.end() - static_cast<ptrdiff_t>(keep), segment->Input.end());
      pending.push_back(segment);
      std::lock_guard lock(mutex_);
      segments_.push_back(std::move(segment));
      changed_.notify_all();
    }
    // Join the oldest, compressing queued segments meanwhile.
    std::shared_ptr<Segment> oldest = pending.front();
    pending.pop_front();
    {
      std::unique_lock lock(mutex_);
      while (!oldest->Done)
        if (!RunQueuedSegment(lock))
          changed_.wait(lock, [&] { return oldest->Done || !segments_.empty(); });
    }
    if (!oldest->Ok)
      return Emit(index, FailedPiece(source, 0, u"The file could not be compressed"));
    crc = static_cast<uint32_t>(
        crc32_combine(crc, oldest->Crc32, static_cast<z_off_t>(oldest->Input.size())));
    ZipPiece piece;
    piece.Data = std::move(oldest->Output);
    Emit(index, std::move(piece));
  }
  ZipPiece last;
  last.Last = true;
  last.Crc32 = crc;
  last.Size = size;
  Emit(index, std::move(last));
}

void TZUTZipCompressor::Compress(size_t index, Helper& helper) {
  const ZipSource& source = files_[index];
  try {
    // Asked before opening, which would follow a link: an archive holds the files of the
    // folder it saves, never what a link there points to.
    platform::FileAttributeData attributes;
    if (!platform::GetFileAttributesEx(ExtendedLengthPath(source.FileName), attributes))
      return Emit(index, FailedPiece(source, platform::GetLastError()));
    if (attributes.attributes & platform::FileAttributeReparsePoint)
      return Emit(index,
                  FailedPiece(source, 0, u"The file is a link; what it points to is not archived"));
    SourceFile file(source.FileName);
    if (file.Handle() == platform::InvalidFileHandle)
      return Emit(index, FailedPiece(source, platform::GetLastError()));
    int64_t size = 0;
    if (!platform::GetFileSize(file.Handle(), size))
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

    CompressLarge(index, file.Handle(), static_cast<uint64_t>(size), std::move(first));
  } catch (const Stopped&) {
    throw;
  } catch (const std::exception& e) {
    // Memory running out, or a text that cannot be converted: the entry fails, the run
    // does not crash.
    Emit(index, FailedPiece(source, 0, platform::Utf8ToUtf16(e.what())));
  }
}

} // namespace zut
