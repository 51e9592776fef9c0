// The package container: a flat set of named files in one payload (the files' bytes, then
// the file table, then the table's length), protected by a CRC, compressed with LZMA and
// scrambled with a repeating key.
//
//   "IPK5" | CRC of the payload (u32) | payload length (u32) | scrambled LZMA stream
//
// A package object is used by one thread at a time. A reader is complete after its
// constructor and holds the whole payload in memory until it is destroyed.
#pragma once

#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/streams.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Any structural fault of a package: "Package was corrupted", with what was found when it
// helps the user (detail follows after ": ").
class ESetupPackageReadError : public Exception {
public:
  ESetupPackageReadError();
  explicit ESetupPackageReadError(std::u16string_view detail);
};

// The scrambling key: its bytes and the position in them, which carries over from one buffer
// to the next so that one key serves one whole stream.
struct TSetupKey {
  // The key bytes are the text in the system ANSI code page; an empty key raises
  // EInvalidOperation, as it could not scramble anything.
  explicit TSetupKey(std::u16string_view keyText);

  // Scrambles and unscrambles alike: XORs each byte with the key byte at the position.
  void Transform(void* buffer, size_t count);

  std::vector<uint8_t> Key;
  int32_t Position = 0;
};

// The key every reader uses and the builder's usual one.
inline constexpr std::u16string_view SetupPackageKey = u"7305926184";

class TSetupPackageFileTableItem {
public:
  std::u16string Name;
  int64_t Offset = 0; // from the start of the payload
  int64_t Size = 0;
};

// The items in the order they were added or read; owns them.
class TSetupPackageFileTable {
public:
  TSetupPackageFileTable() = default;
  virtual ~TSetupPackageFileTable() = default;
  TSetupPackageFileTable(const TSetupPackageFileTable&) = delete;
  TSetupPackageFileTable& operator=(const TSetupPackageFileTable&) = delete;

  TSetupPackageFileTableItem& Add();
  int Count() const { return static_cast<int>(items_.size()); }
  TSetupPackageFileTableItem& Items(int index) const { return *items_.at(index); }

  // The first item whose name has name's length and equals it ignoring case (user locale).
  bool Find(std::u16string_view name, TSetupPackageFileTableItem*& item) const;

  // Reads a signed 32-bit count and that many records (none for a count of 0 or below).
  // A record: name length (u16, UTF-16 units), the name in UTF-16LE, offset (i64), size (i64).
  void LoadFromStream(TStream& stream);
  // Raises EInvalidOperation for a name longer than a record can hold.
  void SaveToStream(TStream& stream) const;

private:
  std::vector<std::unique_ptr<TSetupPackageFileTableItem>> items_;
};

class TCustomSetupPackage {
public:
  TCustomSetupPackage();
  virtual ~TCustomSetupPackage() = default;
  TCustomSetupPackage(const TCustomSetupPackage&) = delete;
  TCustomSetupPackage& operator=(const TCustomSetupPackage&) = delete;

  TSetupPackageFileTable& Files() const { return *files_; }
  // The whole uncompressed payload.
  TMemoryStream& Data() const { return *data_; }

  bool Contains(std::u16string_view name) const;
  // A new stream holding a copy of the file, positioned at its start; the caller owns it.
  // False (and nothing created) when the name is not in the package.
  bool ExtractFile(std::u16string_view name, std::unique_ptr<TMemoryStream>& stream) const;
  // A read-only view of the file's bytes inside the payload, without copying them; valid as
  // long as the package lives and is not changed.
  bool ViewFile(std::u16string_view name, std::unique_ptr<TMemoryViewStream>& stream) const;

private:
  // Declared in this order so that the payload goes first.
  std::unique_ptr<TSetupPackageFileTable> files_;
  std::unique_ptr<TMemoryStream> data_;
};

class TSetupPackageReader : public TCustomSetupPackage {
public:
  // Reads one package from the stream's position; the stream is not kept. Raises
  // ESetupPackageReadError for a damaged package, and for one whose header declares a payload
  // above maxPayload (checked before anything is allocated or decoded), the stream's read
  // error for a stream too short to hold the header, EInvalidOperation "LZMA Error (%d)" when
  // the codec fails.
  explicit TSetupPackageReader(TStream& stream,
                               uint64_t maxPayload = std::numeric_limits<uint32_t>::max());

private:
  void ReadFileTable();
};

class TSetupPackageBuilder : public TCustomSetupPackage {
public:
  explicit TSetupPackageBuilder(std::u16string keyText);

  // Appends the source's Size() bytes, read from its current position, as a file named name.
  void AddFile(TStream& source, std::u16string_view name);
  // Creates (or replaces) the file and commits the package into it.
  void SaveToFile(std::u16string_view fileName, int level);
  // Told, on the committing thread, how many payload bytes are compressed of how many.
  using TProgressEvent = std::function<void(uint64_t done, uint64_t total)>;

  // Writes the complete package at the target's position; level is the LZMA level, 0 to 9.
  // A builder is committed once: the table becomes part of the payload.
  void Commit(TStream& target, int level, const TProgressEvent& onProgress = {});

private:
  std::u16string keyText_;
  bool committed_ = false;
  int64_t tableSize_ = 8; // the table's count and the length field after it
};
