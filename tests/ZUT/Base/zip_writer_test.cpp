#include "ZUT/Base/zip_compressor.h"
#include "ZUT/Base/zip_writer.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/text.h"
#include "support/temp_machine.h"
#include "support/zip_check.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <utime.h>

#ifndef _WIN32
#include "tools/run_tool.h"

#include <sys/mount.h>
#endif

using namespace zut;
namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
// Checks an archive with Python's zipfile: its CRCs (testzip), that its entries are exactly
// the expected names in order, each with the UTF-8 flag, the bytes of its source file and
// that file's local modification time. Prints "ok" or what differs.
const char* const checkScript = R"PY(
import os, sys, time, zipfile
archive, pairs = sys.argv[1], sys.argv[2:]
expected = [p.split('=', 1) for p in pairs]
with zipfile.ZipFile(archive) as z:
    bad = z.testzip()
    if bad is not None:
        sys.exit('bad CRC in ' + bad)
    infos = z.infolist()
    names = [i.filename for i in infos]
    if names != [name for name, _ in expected]:
        sys.exit('names %r, expected %r' % (names, [n for n, _ in expected]))
    for info, (name, source) in zip(infos, expected):
        if not info.flag_bits & 0x800:
            sys.exit(name + ': no UTF-8 flag')
        if info.compress_type != zipfile.ZIP_DEFLATED:
            sys.exit(name + ': not deflated')
        if z.read(info) != open(source, 'rb').read():
            sys.exit(name + ': content differs')
        t = time.localtime(os.path.getmtime(source))
        want = (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec // 2 * 2)
        if info.date_time != want:
            sys.exit('%s: time %r, expected %r' % (name, info.date_time, want))
print('ok')
)PY";
#endif

class ZipWriterTest : public ::testing::Test {
protected:
  std::string Dir() const { return machine_.Outside(); }

  // Writes a file below the scratch folder; returns its full path (UTF-8).
  std::string Put(const std::string& relative, const std::string& bytes) {
    fs::path path = fs::u8path(Dir() + "/src/" + relative);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
  }

  // Checks the archive against (name, source) pairs with our own reader and, on Linux, with
  // Python's zipfile and unzip -t (which warns about an archive without entries).
  void ExpectArchive(const std::string& archive,
                     const std::vector<std::pair<std::string, std::string>>& entries) {
    EXPECT_EQ(zip_check::Check(fs::u8path(archive), entries), "ok");
#ifndef _WIN32
    std::ofstream(Dir() + "/check.py") << checkScript;
    std::vector<std::string> args = {Dir() + "/check.py", archive};
    for (const auto& [name, source] : entries)
      args.push_back(name + "=" + source);
    ToolResult python = RunTool("/usr/bin/python3", args);
    EXPECT_EQ(python.ExitCode, 0) << python.Err;
    EXPECT_EQ(python.Out, "ok\n") << python.Err;
    if (entries.empty())
      return;
    ToolResult unzip = RunTool("/usr/bin/unzip", {"-t", "-qq", archive});
    EXPECT_EQ(unzip.ExitCode, 0) << unzip.Out << unzip.Err;
#endif
  }

  static std::u16string U16(const std::string& utf8) {
    return platform::Utf8ToUtf16(utf8);
  }

  static std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
      c = static_cast<char>(random());
    return bytes;
  }

  static std::string Text(size_t size) {
    std::string text;
    for (uint64_t i = 0; text.size() < size; ++i)
      text += "line " + std::to_string(i * 7919 % 100003) + " of a settings file\n";
    text.resize(size);
    return text;
  }

  TempMachine machine_;
};

TEST_F(ZipWriterTest, IndependentReadersAcceptTheArchive) {
  // Names with "\" and non-ASCII characters, an empty file, a file small enough to be
  // compressed whole and one large enough to be streamed in chunks.
  std::vector<std::pair<std::string, std::string>> entries = {
      {"readme.txt", Put("readme.txt", "hello, zip\n")},
      {"empty", Put("empty", "")},
      {"Profiles/Jürgen/Ünïcödé ✓.ini", Put("j/u.ini", "[Common]\nLanguage=Deutsch\n")},
      {"Program/Data/random.bin", Put("random.bin", RandomBytes(300000, 1))},
      {"Program/big.txt", Put("big.txt", Text(TZUTZipCompressor::WholeFileLimit + 3000000))},
      {"Program/big.bin", Put("bigr.bin", RandomBytes(TZUTZipCompressor::WholeFileLimit + 1, 2))},
  };
  // A time of its own, with an odd second, which the archive keeps to two seconds.
  std::tm local{};
  local.tm_year = 101, local.tm_mon = 1, local.tm_mday = 3;
  local.tm_hour = 4, local.tm_min = 5, local.tm_sec = 7, local.tm_isdst = -1;
  utimbuf times{std::mktime(&local), std::mktime(&local)};
  ASSERT_EQ(utime(entries[0].second.c_str(), &times), 0);
  std::vector<ZipSource> first, second;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string archiveName = entries[i].first;
    std::replace(archiveName.begin(), archiveName.end(), '/', '\\');
    (i < 4 ? first : second).push_back({U16(entries[i].second), U16(archiveName)});
  }

  std::string archive = Dir() + "/out.zip";
  std::ofstream(archive) << "an older file of that name";
  TZUTZipWriter writer(U16(archive));
  std::vector<size_t> added;
  writer.AddFiles(first, [&](size_t index) { added.push_back(index); });
  writer.AddFiles(second, [&](size_t index) { added.push_back(first.size() + index); });
  writer.Close();

  EXPECT_EQ(added, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
  ExpectArchive(archive, entries);
}

TEST_F(ZipWriterTest, AnArchiveWithoutEntriesIsValid) {
  std::string archive = Dir() + "/none.zip";
  {
    TZUTZipWriter writer(U16(archive));
    writer.AddFiles({});
  } // the destructor writes the directory
  ExpectArchive(archive, {});
}

TEST_F(ZipWriterTest, AFileThatCannotBeOpenedFailsAfterTheFilesBeforeIt) {
  std::string before = Put("before.txt", "kept");
  std::string failing = Put("held.dat", Text(12345));
  std::string after = Put("after.txt", "not reached");
#ifndef _WIN32
  // A link to a file elsewhere: archiving it would copy what it points to. Linux only: MinGW's
  // std::filesystem makes no links and the platform interface has no call that does.
  fs::create_symlink(fs::u8path(failing), fs::u8path(Dir() + "/src/link.dat"));
#endif
  struct Case {
    const char* what;
    const char* source;
    bool hold;
    uint32_t code;
    int64_t size;
    std::u16string message; // empty: the system's message for code
  } cases[] = {
      {"held for writing", "held.dat", true, platform::ErrorSharingViolation, 12345, u""},
      {"missing", "missing.dat", false, platform::ErrorFileNotFound, 0, u""},
#ifndef _WIN32
      {"a link", "link.dat", false, 0, 0, u"The file is a link; what it points to is not archived"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string path = U16(Dir() + "/src/" + c.source);
    // Another program writing the file, allowing others to read it.
    platform::FileHandle held = platform::InvalidFileHandle;
    if (c.hold) {
      held = platform::CreateFile(path, platform::GenericWrite, platform::FileShareRead,
                                  platform::CreationDisposition::OpenExisting);
      ASSERT_NE(held, platform::InvalidFileHandle);
    }
    std::string archive = Dir() + "/partial.zip";
    std::vector<size_t> added;
    {
      TZUTZipWriter writer(U16(archive));
      try {
        writer.AddFiles({{U16(before), u"a\\before.txt"}, {path, u"held.dat"}, {U16(after), u"z"}},
                        [&](size_t index) { added.push_back(index); });
        ADD_FAILURE() << "no error";
      } catch (const EZipAddError& e) {
        EXPECT_EQ(e.Index, 1u);
        EXPECT_EQ(e.FileName, path);
        EXPECT_EQ(e.Size, c.size);
        EXPECT_EQ(e.OsErrorCode, c.code);
        EXPECT_EQ(e.Message(), c.message.empty() ? EOSError(c.code).Message() : c.message);
      }
    } // no Close: the destructor writes what was added
    if (held != platform::InvalidFileHandle)
      platform::CloseHandle(held);
    EXPECT_EQ(added, std::vector<size_t>{0});
    ExpectArchive(archive, {{"a/before.txt", before}});
  }
}

TEST_F(ZipWriterTest, ACallbackThatRaisesEndsTheRunWithAValidArchive) {
  // A cancelled backup: the helpers are still compressing later files when it raises.
  std::vector<ZipSource> files;
  for (int i = 0; i < 200; ++i)
    files.push_back({U16(Put("f" + std::to_string(i), Text(50000 + i))), U16(std::to_string(i))});
  std::string archive = Dir() + "/cancelled.zip";
  TZUTZipWriter writer(U16(archive));
  EXPECT_THROW(writer.AddFiles(files,
                               [](size_t index) {
                                 if (index == 2)
                                   throw EAbort();
                               }),
               EAbort);
  writer.Close();
  ExpectArchive(archive,
                {{"0", Dir() + "/src/f0"}, {"1", Dir() + "/src/f1"}, {"2", Dir() + "/src/f2"}});
}

TEST_F(ZipWriterTest, AnArchiveThatWouldPassItsLimitKeepsTheEntriesBefore) {
  // The second file is streamed: its entry is cut off part-way and must leave no trace.
  std::string small = Put("small.txt", Text(5000));
  std::string large = Put("large.bin", RandomBytes(TZUTZipCompressor::WholeFileLimit + 5, 3));
  std::string archive = Dir() + "/limited.zip";
  TZUTZipWriter writer(U16(archive));
  writer.SetArchiveLimit(3u << 20);
  try {
    writer.AddFiles({{U16(small), u"small.txt"}, {U16(large), u"large.bin"}});
    ADD_FAILURE() << "no error";
  } catch (const EZipAddError& e) {
    EXPECT_EQ(e.Index, 1u);
    EXPECT_EQ(e.Size, static_cast<int64_t>(TZUTZipCompressor::WholeFileLimit + 5));
    EXPECT_EQ(e.OsErrorCode, 0u);
    EXPECT_NE(e.Message().find(u"4 GB"), std::u16string::npos);
  }
  // A later file that fits is still added after the failure.
  writer.AddFiles({{U16(small), u"again.txt"}});
  writer.Close();
  ExpectArchive(archive, {{"small.txt", small}, {"again.txt", small}});
  EXPECT_LT(fs::file_size(archive), 10000u);
}

#ifndef _WIN32
// Linux only: the small disk is a file system mounted for the test.
TEST_F(ZipWriterTest, AFullDiskFailsTheFileBeingWrittenAndTheArchiveStaysReadable) {
  // The entry that does not fit is cut off again, which leaves room for the directory.
  const std::string disk = Dir() + "/disk";
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  std::string small = Put("small.txt", Text(20000));
  std::string large = Put("large.bin", RandomBytes(3u << 20, 4));
  std::string archive = disk + "/full.zip";
  {
    TZUTZipWriter writer(U16(archive));
    try {
      writer.AddFiles({{U16(small), u"small.txt"}, {U16(large), u"large.bin"}});
      ADD_FAILURE() << "no error";
    } catch (const EZipAddError& e) {
      EXPECT_EQ(e.Index, 1u);
      EXPECT_EQ(e.Size, 3 << 20);
      EXPECT_EQ(e.OsErrorCode, platform::ErrorDiskFull);
    }
    EXPECT_NO_THROW(writer.Close());
  }
  ExpectArchive(archive, {{"small.txt", small}});
  ::umount(disk.c_str());
}
#endif

TEST(ZipWriter, AnArchiveThatCannotBeCreatedRaisesTheSystemError) {
  TempMachine machine;
  try {
    TZUTZipWriter writer(platform::Utf8ToUtf16(machine.Outside() + "/no/such/folder/x.zip"));
    ADD_FAILURE() << "no error";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), platform::ErrorPathNotFound);
  }
}

} // namespace
