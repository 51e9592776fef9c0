#include "core/package/setup_package.h"

#include "ZUT/Base/format.h"
#include "ZUT/Base/hash_crc32.h"
#include "ZUT/Base/strings.h"
#include "core/package/lzma_stream.h"
#include "platform/system.h"
#include "platform/text.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

constexpr char Magic[4] = {'I', 'P', 'K', '5'};
constexpr size_t HeaderSize = 12;
// The header's length field is 32 bits wide.
constexpr int64_t MaxPayloadSize = std::numeric_limits<uint32_t>::max();
constexpr size_t MaxNameLength = std::numeric_limits<uint16_t>::max();
// The payload reserved per compressed byte at most; packages rarely compress better.
constexpr uint64_t MaxReservedRatio = 1024;

void PutLE(uint8_t* p, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    p[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t GetLE(const uint8_t* p, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = value << 8 | p[i];
  return value;
}

uint64_t ReadLE(TStream& stream, int bytes) {
  uint8_t buffer[8];
  stream.ReadBuffer(buffer, static_cast<size_t>(bytes));
  return GetLE(buffer, bytes);
}

void WriteLE(TStream& stream, uint64_t value, int bytes) {
  uint8_t buffer[8];
  PutLE(buffer, value, bytes);
  stream.WriteBuffer(buffer, static_cast<size_t>(bytes));
}

// A file-table record: name length, the name in UTF-16, offset and size.
int64_t RecordSize(std::u16string_view name) {
  return 2 + 2 * static_cast<int64_t>(name.size()) + 16;
}

// The item's bytes inside the payload; the stream's read error when they lie outside it.
const uint8_t* ItemBytes(const TMemoryStream& data, const TSetupPackageFileTableItem& item) {
  int64_t size = static_cast<int64_t>(data.Bytes().size());
  if (item.Offset < 0 || item.Size < 0 || item.Offset > size || item.Size > size - item.Offset)
    throw EReadError(u"Stream read error");
  return data.Memory() + item.Offset;
}

} // namespace

ESetupPackageReadError::ESetupPackageReadError() : Exception(u"Package was corrupted") {}

ESetupPackageReadError::ESetupPackageReadError(std::u16string_view detail)
    : Exception(u"Package was corrupted: " + std::u16string(detail)) {}

TSetupKey::TSetupKey(std::u16string_view keyText) {
  // The key's bytes are its text in the system ANSI code page.
  std::string bytes;
  if (!platform::Utf16ToMultiByte(platform::GetACP(), keyText, bytes) || bytes.empty())
    throw EInvalidOperation(u"The package key is empty");
  Key.assign(bytes.begin(), bytes.end());
}

void TSetupKey::Transform(void* buffer, size_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  const uint8_t* key = Key.data();
  const size_t length = Key.size();
  size_t position = static_cast<size_t>(Position);
  for (size_t i = 0; i < count; ++i) {
    p[i] ^= key[position];
    if (++position == length)
      position = 0;
  }
  Position = static_cast<int32_t>(position);
}

TSetupPackageFileTableItem& TSetupPackageFileTable::Add() {
  items_.push_back(std::make_unique<TSetupPackageFileTableItem>());
  return *items_.back();
}

bool TSetupPackageFileTable::Find(std::u16string_view name,
                                  TSetupPackageFileTableItem*& item) const {
  for (const auto& candidate : items_) {
    if (candidate->Name.size() == name.size() && zut::SameTextLocale(candidate->Name, name)) {
      item = candidate.get();
      return true;
    }
  }
  return false;
}

void TSetupPackageFileTable::LoadFromStream(TStream& stream) {
  auto count = static_cast<int32_t>(static_cast<uint32_t>(ReadLE(stream, 4)));
  for (int32_t i = 0; i < count; ++i) {
    size_t length = static_cast<size_t>(ReadLE(stream, 2));
    std::vector<uint8_t> raw(2 * length);
    if (length > 0)
      stream.ReadBuffer(raw.data(), raw.size());
    std::u16string name(length, u'\0');
    for (size_t c = 0; c < length; ++c)
      name[c] = static_cast<char16_t>(GetLE(&raw[2 * c], 2));
    int64_t offset = static_cast<int64_t>(ReadLE(stream, 8));
    int64_t size = static_cast<int64_t>(ReadLE(stream, 8));
    TSetupPackageFileTableItem& item = Add();
    item.Name = std::move(name);
    item.Offset = offset;
    item.Size = size;
  }
}

void TSetupPackageFileTable::SaveToStream(TStream& stream) const {
  WriteLE(stream, static_cast<uint32_t>(items_.size()), 4);
  for (const auto& item : items_) {
    if (item->Name.size() > MaxNameLength)
      throw EInvalidOperation(zut::Format(u"The file name is too long for a package: %s",
                                          {std::u16string_view(item->Name).substr(0, 64)}));
    std::vector<uint8_t> record(static_cast<size_t>(RecordSize(item->Name)));
    uint8_t* p = record.data();
    PutLE(p, item->Name.size(), 2);
    p += 2;
    for (char16_t c : item->Name) {
      PutLE(p, c, 2);
      p += 2;
    }
    PutLE(p, static_cast<uint64_t>(item->Offset), 8);
    PutLE(p + 8, static_cast<uint64_t>(item->Size), 8);
    stream.WriteBuffer(record.data(), record.size());
  }
}

TCustomSetupPackage::TCustomSetupPackage()
    : files_(std::make_unique<TSetupPackageFileTable>()), data_(std::make_unique<TMemoryStream>()) {
}

bool TCustomSetupPackage::Contains(std::u16string_view name) const {
  TSetupPackageFileTableItem* item;
  return files_->Find(name, item);
}

bool TCustomSetupPackage::ExtractFile(std::u16string_view name,
                                      std::unique_ptr<TMemoryStream>& stream) const {
  TSetupPackageFileTableItem* item;
  if (!files_->Find(name, item))
    return false;
  const uint8_t* bytes = ItemBytes(*data_, *item);
  stream = std::make_unique<TMemoryStream>(
      std::vector<uint8_t>(bytes, bytes + static_cast<size_t>(item->Size)));
  return true;
}

bool TCustomSetupPackage::ViewFile(std::u16string_view name,
                                   std::unique_ptr<TMemoryViewStream>& stream) const {
  TSetupPackageFileTableItem* item;
  if (!files_->Find(name, item))
    return false;
  stream = std::make_unique<TMemoryViewStream>(ItemBytes(*data_, *item),
                                               static_cast<size_t>(item->Size));
  return true;
}

TSetupPackageReader::TSetupPackageReader(TStream& stream, uint64_t maxPayload) {
  uint8_t header[HeaderSize];
  stream.ReadBuffer(header, HeaderSize);
  if (std::memcmp(header, Magic, sizeof(Magic)) != 0)
    throw ESetupPackageReadError();
  auto crc = static_cast<uint32_t>(GetLE(header + 4, 4));
  uint64_t length = GetLE(header + 8, 4);
  if (length > maxPayload)
    throw ESetupPackageReadError(zut::Format(
        u"it declares %d bytes of content, more than the %d bytes such a package can hold",
        {static_cast<long long>(length), static_cast<long long>(maxPayload)}));

  // Reserving the whole payload up front keeps it from being copied as it grows; the pages
  // are only touched as the decoder fills them. If the reservation is refused (a damaged
  // length field asking for gigabytes), decoding still works and the length check decides.
  // A damaged length field is not trusted beyond what the compressed bytes could plausibly
  // expand to: mapping and releasing gigabytes for a few bytes of input costs more than the
  // copies of a payload that really is that compressible.
  int64_t compressed = std::max<int64_t>(stream.Size() - stream.Position(), 0);
  uint64_t plausible = static_cast<uint64_t>(compressed) * MaxReservedRatio;
  try {
    Data().Bytes().reserve(static_cast<size_t>(std::min(length, plausible)));
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) { // more than a 32-bit process can address
  }

  TSetupKey key(SetupPackageKey);
  int result = LzmaDecompressStream(
      stream, Data(), [&key](uint8_t* buffer, size_t count) { key.Transform(buffer, count); },
      length);
  // Damaged data is left to the length and CRC checks.
  if (result != lzmaOK && result != lzmaErrorData)
    RaiseLzmaError(result);

  Data().SetPosition(0);
  if (static_cast<uint64_t>(Data().Size()) != length || TZUTHashCRC32::Calculate(Data()) != crc)
    throw ESetupPackageReadError();
  ReadFileTable();
}

// The table sits at the end of the payload, followed by its length. A payload with a valid
// CRC can still carry a table that does not fit it (a faulty writer); every item must lie in
// the file data so that extracting never reads outside the payload.
void TSetupPackageReader::ReadFileTable() {
  TMemoryStream& data = Data();
  int64_t size = data.Size();
  if (size < 8)
    throw ESetupPackageReadError();
  data.Seek(-4, SeekOrigin::End);
  auto tableLength = static_cast<int64_t>(ReadLE(data, 4));
  if (tableLength < 4 || tableLength > size - 4)
    throw ESetupPackageReadError();
  int64_t tableStart = size - 4 - tableLength;
  data.SetPosition(tableStart);
  try {
    Files().LoadFromStream(data);
  } catch (const EReadError&) {
    throw ESetupPackageReadError();
  }
  if (data.Position() != size - 4)
    throw ESetupPackageReadError();
  for (int i = 0; i < Files().Count(); ++i) {
    const TSetupPackageFileTableItem& item = Files().Items(i);
    if (item.Offset < 0 || item.Size < 0 || item.Offset > tableStart ||
        item.Size > tableStart - item.Offset)
      throw ESetupPackageReadError();
  }
  data.SetPosition(0);
}

TSetupPackageBuilder::TSetupPackageBuilder(std::u16string keyText) : keyText_(std::move(keyText)) {
  TSetupKey check(keyText_); // an unusable key fails here, before any work is done
}

void TSetupPackageBuilder::AddFile(TStream& source, std::u16string_view name) {
  if (committed_)
    throw EInvalidOperation(u"The package has already been written");
  if (name.size() > MaxNameLength)
    throw EInvalidOperation(
        zut::Format(u"The file name is too long for a package: %s", {name.substr(0, 64)}));
  TMemoryStream& data = Data();
  int64_t offset = data.Size();
  int64_t size = source.Size();
  int64_t tableSize = tableSize_ + RecordSize(name);
  if (size > MaxPayloadSize - offset - tableSize)
    throw EInvalidOperation(u"The package would exceed 4 GiB");
  // Room for the file and the table that Commit appends, so that neither copies the payload
  // again; growing by half at least keeps many small files cheap.
  std::vector<uint8_t>& bytes = data.Bytes();
  auto needed = static_cast<size_t>(offset + size + tableSize);
  if (needed > bytes.capacity())
    bytes.reserve(std::max(needed, bytes.capacity() + bytes.capacity() / 2));
  data.Seek(0, SeekOrigin::End);
  if (size > 0) {
    try {
      data.CopyFrom(source, size);
    } catch (...) {
      data.SetSize(offset); // no half-added file stays behind
      throw;
    }
  }
  tableSize_ = tableSize;
  TSetupPackageFileTableItem& item = Files().Add();
  item.Name = name;
  item.Offset = offset;
  item.Size = size;
}

void TSetupPackageBuilder::SaveToFile(std::u16string_view fileName, int level) {
  TFileStream file(fileName, fmCreate);
  Commit(file, level);
}

void TSetupPackageBuilder::Commit(TStream& target, int level, const TProgressEvent& onProgress) {
  if (committed_)
    throw EInvalidOperation(u"The package has already been written");
  // From here on the table is part of the payload, even if writing fails below.
  committed_ = true;
  TMemoryStream table;
  Files().SaveToStream(table);
  TMemoryStream& data = Data();
  if (table.Size() + 4 > MaxPayloadSize - data.Size())
    throw EInvalidOperation(u"The package would exceed 4 GiB");
  data.Seek(0, SeekOrigin::End);
  table.SaveToStream(data);
  WriteLE(data, static_cast<uint64_t>(table.Size()), 4);

  data.SetPosition(0);
  uint8_t header[HeaderSize];
  std::memcpy(header, Magic, sizeof(Magic));
  PutLE(header + 4, TZUTHashCRC32::Calculate(data), 4);
  PutLE(header + 8, static_cast<uint64_t>(data.Size()), 4);
  target.WriteBuffer(header, HeaderSize);

  TSetupKey key(keyText_);
  data.SetPosition(0);
  const auto total = static_cast<uint64_t>(data.Size());
  TLzmaProgress progress;
  if (onProgress)
    progress = [&onProgress, total](uint64_t consumed) { onProgress(consumed, total); };
  RaiseLzmaError(LzmaCompressStream(
      data, target, level, [&key](uint8_t* buffer, size_t count) { key.Transform(buffer, count); },
      progress));
}
