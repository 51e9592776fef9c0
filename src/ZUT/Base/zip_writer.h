// Writes standard zip archives: every entry compressed with Deflate (method 8), names in
// UTF-8 with general-purpose flag bit 11 and "/" between folder names. Entries are added
// one file at a time, in the caller's order, so that the caller can show progress per file
// and report the file that failed.
//
// One writer is used by one thread; it may compress on helper threads of its own.
#pragma once

#include "ZUT/Base/exceptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zut {

struct ZipSource {
  std::u16string FileName;    // full path of the file to add
  std::u16string ArchiveName; // its name inside the archive; "\" becomes "/"
};

// A source file that could not be opened, read or added. The message is the cause's message.
class EZipAddError : public Exception {
public:
  EZipAddError(std::u16string message, size_t index, std::u16string fileName, int64_t size,
               uint32_t osErrorCode)
      : Exception(std::move(message)), Index(index), FileName(std::move(fileName)), Size(size),
        OsErrorCode(osErrorCode) {}

  size_t Index;            // position of the file in the list given to AddFiles
  std::u16string FileName; // the file's full path
  int64_t Size;            // its size in bytes, as the file system reports it
  uint32_t OsErrorCode;    // the system error of the failure; 0 when none
};

class TZUTZipWriter {
public:
  // Creates the archive, replacing an existing file; raises EOSError when it cannot. level is
  // Deflate's 0-9 (EInvalidOperation otherwise).
  explicit TZUTZipWriter(std::u16string_view fileName, int level = 6);
  // Writes the central directory when Close has not; never raises.
  ~TZUTZipWriter();
  TZUTZipWriter(const TZUTZipWriter&) = delete;
  TZUTZipWriter& operator=(const TZUTZipWriter&) = delete;

  // Adds the files in list order. Each file is opened for reading with others denied write
  // access; a source that is a link fails, so that no link's target lands in an archive.
  // onAdded(index) runs on the calling thread once file index is in the archive. A file that fails
  // raises EZipAddError after every earlier file is in the archive; later files are not added, and
  // the archive stays valid once closed. The archive is classic zip: a file of 4 GB or more, a
  // 65,535th entry and an archive that would reach 4 GB fail the same way, as does a failure to
  // write the archive (with the system's error). After Close: EInvalidOperation.
  void AddFiles(const std::vector<ZipSource>& files,
                const std::function<void(size_t index)>& onAdded = {});
  // Writes the central directory and closes the file; raises EOSError on a write failure.
  void Close();

  // A lower ceiling than the format's 4 GB for the whole archive, so that reaching it can be
  // tried without writing gigabytes. The file that would pass it fails with EZipAddError.
  void SetArchiveLimit(uint64_t bytes);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace zut
