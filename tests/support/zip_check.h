// A reader of ZIP archives of its own, written from the format's description and not from our
// writer, for the test programs that run where no other reader is at hand (under Wine there
// is no Python). It checks what a backup must hold: the end record, the central directory and
// each local header agreeing, every entry deflated with the UTF-8 flag, its bytes (inflated
// by zlib, CRC-32 checked) and its stored time.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>
#include <zlib.h>

namespace zip_check {

inline uint32_t Le(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's modification time in local time, to two seconds, as a DOS date and time
// (date << 16 | time).
inline uint32_t DosTimeOf(const std::filesystem::path& path) {
#ifdef _WIN32
  struct _stat64 status {};
  if (::_wstat64(path.wstring().c_str(), &status) != 0)
    return 0;
  const __time64_t seconds = status.st_mtime;
  std::tm local = *::_localtime64(&seconds);
#else
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    return 0;
  std::tm local{};
  ::localtime_r(&status.st_mtime, &local);
#endif
  const uint32_t date = (local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday;
  const uint32_t time = local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2;
  return date << 16 | time;
}

inline std::string Inflate(const std::string& packed, size_t size, std::string& error) {
  std::string out(size, '\0');
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    error = "inflateInit2 failed";
    return {};
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  const bool whole = result == Z_STREAM_END && stream.total_out == size && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!whole)
    error = "the deflated data does not end where its sizes say";
  return out;
}

struct Entry {
  std::string name; // as stored (UTF-8 with the flag)
  uint32_t flags = 0, method = 0, dosTime = 0;
  std::string bytes; // inflated, its CRC-32 checked
};

// Every entry of the archive in the order of its central directory; "" or what is wrong with
// the archive.
inline std::string Read(const std::filesystem::path& archive, std::vector<Entry>& entries) {
  const std::string zip = ReadBytes(archive);
  if (zip.size() < 22)
    return "shorter than an end record";
  // No comment is written, so the end record is the last 22 bytes.
  const size_t end = zip.size() - 22;
  if (Le(zip, end, 4) != 0x06054b50)
    return "no end record at the end";
  const uint32_t count = Le(zip, end + 10, 2);
  const uint32_t directorySize = Le(zip, end + 12, 4);
  size_t at = Le(zip, end + 16, 4);
  if (at + directorySize != end)
    return "the central directory does not end at the end record";
  for (uint32_t i = 0; i < count; ++i) {
    if (at + 46 > end || Le(zip, at, 4) != 0x02014b50)
      return "entry " + std::to_string(i) + ": no central directory record";
    Entry entry;
    entry.flags = Le(zip, at + 8, 2), entry.method = Le(zip, at + 10, 2);
    entry.dosTime = Le(zip, at + 12, 4);
    const uint32_t crc = Le(zip, at + 16, 4);
    const uint32_t packedSize = Le(zip, at + 20, 4), size = Le(zip, at + 24, 4);
    const uint32_t nameSize = Le(zip, at + 28, 2);
    const uint32_t extraSize = Le(zip, at + 30, 2), commentSize = Le(zip, at + 32, 2);
    const uint32_t local = Le(zip, at + 42, 4);
    entry.name = zip.substr(at + 46, nameSize);
    at += 46 + nameSize + extraSize + commentSize;
    const std::string& name = entry.name;
    if (local + 30 > zip.size() || Le(zip, local, 4) != 0x04034b50 ||
        zip.compare(local + 30, nameSize, name) != 0)
      return name + ": its local header does not match";
    const size_t data = local + 30 + Le(zip, local + 26, 2) + Le(zip, local + 28, 2);
    if (data + packedSize > zip.size())
      return name + ": its data runs past the archive";
    if (entry.method != 8)
      return name + ": not deflated";
    std::string error;
    entry.bytes = Inflate(zip.substr(data, packedSize), size, error);
    if (!error.empty())
      return name + ": " + error;
    if (crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()),
              static_cast<uInt>(entry.bytes.size())) != crc)
      return name + ": bad CRC";
    entries.push_back(std::move(entry));
  }
  if (at != end)
    return "the central directory holds more than its records";
  return "";
}

// "ok", or the first thing that differs. `expected` are (name in the archive, UTF-8; source
// file, UTF-8 path), in the order they must appear.
inline std::string Check(const std::filesystem::path& archive,
                         const std::vector<std::pair<std::string, std::string>>& expected) {
  std::vector<Entry> entries;
  if (std::string error = Read(archive, entries); !error.empty())
    return error;
  if (entries.size() != expected.size())
    return std::to_string(entries.size()) + " entries, expected " + std::to_string(expected.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& [name, source] = expected[i];
    if (entries[i].name != name)
      return "entry " + entries[i].name + ", expected " + name;
    if (!(entries[i].flags & 0x800))
      return name + ": no UTF-8 flag";
    const std::filesystem::path sourcePath = std::filesystem::u8path(source);
    if (entries[i].bytes != ReadBytes(sourcePath))
      return name + ": content differs";
    if (entries[i].dosTime != DosTimeOf(sourcePath))
      return name + ": another time than its file's";
  }
  return "ok";
}

} // namespace zip_check
