// Reads and compresses the files of a zip archive ahead of the writer, on helper threads,
// and hands the compressed entries back in list order, piece by piece.
//
// Files up to WholeFileLimit are read and compressed in one go with libdeflate. Larger ones
// are read in segments that every helper compresses with zlib, each segment primed with the
// end of the one before and ended with a sync flush, so that their outputs join into one
// Deflate stream: a large file neither waits on one core nor needs memory in proportion to
// its size. What is compressed but not yet taken is bounded (LookAheadBytes, LookAheadFiles,
// SegmentsAhead), except for the entry the reader waits for, which always proceeds.
//
// Threads: the constructor starts the helpers; Next and the destructor are called by the one
// thread that owns the object. The destructor stops the helpers and waits for them, so files
// after one that failed are not read further.
#pragma once

#include "ZUT/Base/zip_writer.h"
#include "platform/file.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace zut {

// What the writer needs of a file before its data: taken when the file was opened.
struct ZipEntryInfo {
  uint16_t DosTime = 0;
  uint16_t DosDate = 0;
  uint32_t Attributes = 0; // read-only, hidden, system and archive, as the file has them
};

// One piece of an entry. An entry is one First piece, any number of further pieces, and then
// either a Last piece (CRC and size known) or a Failed piece (the file could not be read).
// A piece may be First and Last at once.
struct ZipPiece {
  size_t Index = 0;
  bool First = false;
  bool Last = false;
  bool Failed = false;
  ZipEntryInfo Info;         // with First
  std::vector<uint8_t> Data; // compressed bytes, in order
  uint32_t Crc32 = 0;        // with Last: the zip CRC-32 of the file's bytes
  uint64_t Size = 0;         // with Last: how many bytes were read
  // With Failed: the cause's message, the file's size and the system error (0 when none).
  std::u16string Message;
  int64_t FileSize = 0;
  uint32_t OsErrorCode = 0;
};

class TZUTZipCompressor {
public:
  static constexpr uint64_t WholeFileLimit = 8u << 20;
  static constexpr size_t SegmentSize = 1u << 20;
  static constexpr size_t SegmentsAhead = 4; // per large file, read but not yet handed out
  static constexpr size_t LookAheadBytes = 32u << 20;
  static constexpr size_t LookAheadFiles = 1024;

  // level 0-9 (as zlib's); threads 0: one per processor.
  TZUTZipCompressor(const std::vector<ZipSource>& files, int level, unsigned threads = 0);
  ~TZUTZipCompressor();
  TZUTZipCompressor(const TZUTZipCompressor&) = delete;
  TZUTZipCompressor& operator=(const TZUTZipCompressor&) = delete;

  // The next piece in list order, waiting for it; false once every entry has ended.
  bool Next(ZipPiece& piece);

private:
  class Stopped {};
  struct Helper;
  struct Segment;

  void Work();
  void Compress(size_t index, Helper& helper);
  void CompressLarge(size_t index, platform::FileHandle file, uint64_t size, ZipPiece first);
  // Runs one queued segment, if any, with the lock released meanwhile; false when none was
  // queued.
  bool RunQueuedSegment(std::unique_lock<std::mutex>& lock);
  // Queues a piece of entry index; waits while the look-ahead is full, unless the reader
  // waits for this entry. Throws Stopped once the object is being destroyed or the
  // reader has taken a failed entry.
  void Emit(size_t index, ZipPiece piece);

  const std::vector<ZipSource>& files_;
  const int level_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // The pieces of the entries from current_ on, one queue per entry.
  std::deque<std::deque<ZipPiece>> window_;
  // Segments of large files that any helper may compress.
  std::deque<std::shared_ptr<Segment>> segments_;
  size_t nextToTake_ = 0; // the first file no helper has taken
  size_t current_ = 0;    // the entry the reader is at
  size_t queuedBytes_ = 0;
  bool ended_ = false; // the reader took a failed entry: nothing follows
  bool stopping_ = false;
  std::vector<std::thread> helpers_;
};

} // namespace zut
