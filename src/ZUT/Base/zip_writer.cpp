// The zip container: local headers, compressed data, central directory and end record, in the
// classic format (32-bit sizes and offsets). Compression runs ahead on helper threads
// (zip_compressor.h); this side writes the entries in list order.
//
// An entry is written in full or not at all: when its file fails, or the archive would pass
// the format's limits, the archive is cut back to the end of the previous entry, so that the
// central directory written at Close describes exactly what is on disk.
#include "ZUT/Base/zip_writer.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/zip_compressor.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/text.h"

#include <algorithm>

namespace zut {
namespace {

constexpr uint32_t LocalHeaderSignature = 0x04034b50;
constexpr uint32_t CentralHeaderSignature = 0x02014b50;
constexpr uint32_t EndRecordSignature = 0x06054b50;
constexpr size_t LocalHeaderSize = 30;
constexpr size_t CentralHeaderSize = 46;
constexpr size_t EndRecordSize = 22;
constexpr uint16_t VersionNeeded = 20; // Deflate
// Windows NTFS (10), format version 2.0: the external attributes are the file's DOS
// attributes. Readers take the names of an MS-DOS (0) archive for the OEM code page even with
// the UTF-8 flag set; Unix's unzip does.
constexpr uint16_t VersionMadeBy = (10 << 8) | 20;
constexpr uint16_t FlagUtf8Names = 0x0800;
constexpr uint16_t MethodDeflate = 8;
// The largest values the classic fields hold; all ones marks a Zip64 value.
constexpr uint64_t ClassicArchiveLimit = 0xFFFFFFFF;
constexpr size_t MaxEntries = 0xFFFE;
constexpr size_t MaxNameBytes = 0xFFFF;
constexpr size_t WriteBufferSize = 1u << 20;

struct CentralRecord {
  std::string Name;
  ZipEntryInfo Info;
  uint32_t Crc32 = 0;
  uint32_t CompressedSize = 0;
  uint32_t Size = 0;
  uint32_t Offset = 0;
};

class LittleEndian {
public:
  explicit LittleEndian(std::vector<uint8_t>& out) : out_(out) {}
  LittleEndian& U16(uint32_t v) {
    out_.push_back(static_cast<uint8_t>(v));
    out_.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  LittleEndian& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  LittleEndian& Bytes(std::string_view s) {
    out_.insert(out_.end(), s.begin(), s.end());
    return *this;
  }

private:
  std::vector<uint8_t>& out_;
};

// What the local header and the directory record share, from "version needed" to the
// name's length.
void PutEntryFields(LittleEndian& put, const ZipEntryInfo& info, uint32_t crc, uint32_t compressed,
                    uint32_t size, size_t nameLength) {
  put.U16(VersionNeeded)
      .U16(FlagUtf8Names)
      .U16(MethodDeflate)
      .U16(info.DosTime)
      .U16(info.DosDate)
      .U32(crc)
      .U32(compressed)
      .U32(size)
      .U16(static_cast<uint32_t>(nameLength));
}

std::string ArchiveNameUtf8(std::u16string_view archiveName) {
  std::u16string name(archiveName);
  std::replace(name.begin(), name.end(), u'\\', u'/');
  return platform::Utf16ToUtf8(name);
}

} // namespace

struct TZUTZipWriter::Impl {
  int Level = 6;
  platform::FileHandle File = platform::InvalidFileHandle;
  std::vector<uint8_t> Buffer; // bytes after Flushed, not yet on disk
  uint64_t Flushed = 0;        // bytes on disk
  uint64_t Committed = 0;      // the end of the last complete entry
  std::vector<CentralRecord> Central;
  uint64_t CentralSize = 0;
  uint64_t Limit = ClassicArchiveLimit;

  uint64_t Position() const { return Flushed + Buffer.size(); }

  // Writes at the file's position; done counts the bytes that reached the file, also when
  // it raises.
  void WriteOut(const uint8_t* data, size_t size, size_t& done) {
    done = 0;
    while (done < size) {
      uint32_t written = 0;
      uint32_t ask = static_cast<uint32_t>(std::min<size_t>(size - done, 1u << 30));
      if (!platform::WriteFile(File, data + done, ask, written))
        RaiseLastOSError();
      if (written == 0)
        throw EOSError(platform::ErrorDiskFull);
      done += written;
    }
  }

  // What could not be written stays in the buffer, so that the archive can still be cut back
  // to its last complete entry and closed.
  void Flush() {
    size_t done = 0;
    try {
      WriteOut(Buffer.data(), Buffer.size(), done);
    } catch (const EOSError&) {
      Flushed += done;
      Buffer.erase(Buffer.begin(), Buffer.begin() + static_cast<ptrdiff_t>(done));
      throw;
    }
    Flushed += done;
    Buffer.clear();
  }

  void Append(const uint8_t* data, size_t size) {
    if (Buffer.size() + size > WriteBufferSize)
      Flush();
    if (size < WriteBufferSize) {
      Buffer.insert(Buffer.end(), data, data + size);
      return;
    }
    size_t done = 0;
    try {
      WriteOut(data, size, done);
    } catch (const EOSError&) {
      Flushed += done;
      throw;
    }
    Flushed += done;
  }

  void Seek(uint64_t offset) {
    if (!platform::SetFilePointer(File, static_cast<int64_t>(offset), platform::SeekOrigin::Begin,
                                  nullptr))
      RaiseLastOSError();
  }

  // The CRC and sizes of a local header written before they were known.
  void PatchLocalHeader(uint64_t offset, uint32_t crc, uint32_t compressed, uint32_t size) {
    std::vector<uint8_t> fields;
    LittleEndian(fields).U32(crc).U32(compressed).U32(size);
    uint64_t at = offset + 14;
    if (at >= Flushed) {
      std::copy(fields.begin(), fields.end(),
                Buffer.begin() + static_cast<ptrdiff_t>(at - Flushed));
      return;
    }
    // Before Flushed: the entry is already on disk. A failure here leaves the file position
    // anywhere, which Rollback sets right again.
    Flush();
    Seek(at);
    size_t done = 0;
    WriteOut(fields.data(), fields.size(), done);
    Seek(Flushed);
  }

  // Drops whatever follows the last complete entry.
  void Rollback() {
    if (Position() == Committed)
      return;
    if (Committed >= Flushed) {
      Buffer.resize(static_cast<size_t>(Committed - Flushed));
      return;
    }
    Buffer.clear();
    Seek(Committed);
    if (!platform::SetEndOfFile(File))
      RaiseLastOSError();
    Flushed = Committed;
  }

  void WriteLocalHeader(const std::string& name, const ZipPiece& first) {
    std::vector<uint8_t> header;
    LittleEndian put(header);
    put.U32(LocalHeaderSignature);
    PutEntryFields(put, first.Info, first.Last ? first.Crc32 : 0,
                   first.Last ? static_cast<uint32_t>(first.Data.size()) : 0,
                   first.Last ? static_cast<uint32_t>(first.Size) : 0, name.size());
    put.U16(0).Bytes(name); // no extra field
    Append(header.data(), header.size());
  }

  void WriteCentralDirectory() {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(CentralSize) + EndRecordSize);
    LittleEndian put(out);
    for (const CentralRecord& r : Central) {
      put.U32(CentralHeaderSignature).U16(VersionMadeBy);
      PutEntryFields(put, r.Info, r.Crc32, r.CompressedSize, r.Size, r.Name.size());
      put.U16(0)  // extra field
          .U16(0) // comment
          .U16(0) // disk
          .U16(0) // internal attributes
          .U32(r.Info.Attributes)
          .U32(r.Offset)
          .Bytes(r.Name);
    }
    put.U32(EndRecordSignature)
        .U16(0)
        .U16(0)
        .U16(static_cast<uint32_t>(Central.size()))
        .U16(static_cast<uint32_t>(Central.size()))
        .U32(static_cast<uint32_t>(CentralSize))
        .U32(static_cast<uint32_t>(Position()))
        .U16(0);
    Append(out.data(), out.size());
    Flush();
  }
};

TZUTZipWriter::TZUTZipWriter(std::u16string_view fileName, int level)
    : impl_(std::make_unique<Impl>()) {
  if (level < 0 || level > 9)
    throw EInvalidOperation(u"The zip compression level must be from 0 to 9");
  impl_->Level = level;
  impl_->File =
      platform::CreateFile(ExtendedLengthPath(fileName), platform::GenericWrite,
                           platform::FileShareRead, platform::CreationDisposition::CreateAlways);
  if (impl_->File == platform::InvalidFileHandle)
    RaiseLastOSError();
}

TZUTZipWriter::~TZUTZipWriter() {
  try {
    Close();
  } catch (const Exception&) {
    // A destructor cannot report; callers that care call Close, which raises.
  }
}

void TZUTZipWriter::SetArchiveLimit(uint64_t bytes) {
  impl_->Limit = std::min(bytes, ClassicArchiveLimit);
}

void TZUTZipWriter::AddFiles(const std::vector<ZipSource>& files,
                             const std::function<void(size_t index)>& onAdded) {
  Impl& w = *impl_;
  if (w.File == platform::InvalidFileHandle)
    throw EInvalidOperation(u"The zip archive is closed");
  if (files.empty())
    return;

  TZUTZipCompressor compressor(files, w.Level);
  ZipPiece piece;
  std::string name;
  uint64_t start = 0;
  uint64_t compressed = 0;
  ZipEntryInfo info;
  while (compressor.Next(piece)) {
    const size_t index = piece.Index;
    const ZipSource& source = files[index];
    // The entry is dropped from the archive and the file reported as the one that failed.
    auto fail = [&](const std::u16string& message, int64_t size, uint32_t code) {
      w.Rollback();
      throw EZipAddError(message, index, source.FileName, size, code);
    };
    try {
      if (piece.Failed)
        fail(piece.Message, piece.FileSize, piece.OsErrorCode);
      if (piece.First) {
        name = ArchiveNameUtf8(source.ArchiveName);
        if (name.empty())
          fail(u"The file has no name in the archive", FileSize(source.FileName), 0);
        if (name.size() > MaxNameBytes)
          fail(u"The name is too long for a zip archive", FileSize(source.FileName), 0);
        if (w.Central.size() >= MaxEntries)
          fail(u"Too many files for one zip archive", FileSize(source.FileName), 0);
        start = w.Position();
        compressed = 0;
        info = piece.Info;
      }
      // Everything written so far, this entry's data and its directory record, and the end
      // record must stay within the classic fields.
      uint64_t needed = w.Position() + piece.Data.size() + w.CentralSize + CentralHeaderSize +
                        name.size() + EndRecordSize +
                        (piece.First ? LocalHeaderSize + name.size() : 0);
      if (needed > w.Limit)
        fail(u"The zip archive would be larger than 4 GB", FileSize(source.FileName), 0);
      if (piece.First)
        w.WriteLocalHeader(name, piece);
      w.Append(piece.Data.data(), piece.Data.size());
      compressed += piece.Data.size();
      if (!piece.Last)
        continue;
      if (!piece.First)
        w.PatchLocalHeader(start, piece.Crc32, static_cast<uint32_t>(compressed),
                           static_cast<uint32_t>(piece.Size));
    } catch (const EOSError& e) {
      // Writing the archive failed (a full disk): reported as this file's failure, with the
      // system's error, after cutting the archive back to its last complete entry.
      try {
        w.Rollback();
      } catch (const EOSError&) {
        // The archive cannot be repaired now; Close tries again and reports.
      }
      throw EZipAddError(e.Message(), index, source.FileName, FileSize(source.FileName),
                         e.ErrorCode());
    }
    w.Central.push_back({std::move(name), info, piece.Crc32, static_cast<uint32_t>(compressed),
                         static_cast<uint32_t>(piece.Size), static_cast<uint32_t>(start)});
    w.CentralSize += CentralHeaderSize + w.Central.back().Name.size();
    w.Committed = w.Position();
    name.clear();
    if (onAdded)
      onAdded(index);
  }
}

void TZUTZipWriter::Close() {
  Impl& w = *impl_;
  if (w.File == platform::InvalidFileHandle)
    return;
  platform::FileHandle file = w.File;
  try {
    w.Rollback();
    w.WriteCentralDirectory();
  } catch (...) {
    w.File = platform::InvalidFileHandle;
    platform::CloseHandle(file);
    throw;
  }
  w.File = platform::InvalidFileHandle;
  if (!platform::CloseHandle(file))
    RaiseLastOSError();
}

} // namespace zut
