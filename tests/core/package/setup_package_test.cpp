#include "ZUT/Base/strings.h"
#include "core/package/setup_package.h"
#include "package_fixture.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

using namespace package_test;

namespace {

std::string Message(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.what();
  }
  return "(no error)";
}

Bytes Contents(TCustomSetupPackage& package, std::u16string_view name) {
  std::unique_ptr<TMemoryStream> stream;
  if (!package.ExtractFile(name, stream))
    return "(missing)";
  EXPECT_EQ(stream->Position(), 0);
  return Bytes(stream->View());
}

} // namespace

TEST(SetupKey, ScramblesInChunksOfAnySizeLikeInOnePiece) {
  Bytes data = MixedData(1000, 1);
  Bytes whole = Scramble(data);
  EXPECT_EQ(whole[0], char(data[0] ^ '7')); // the first byte takes key byte 0
  EXPECT_EQ(whole[10], char(data[10] ^ '7'));
  EXPECT_EQ(whole[9], char(data[9] ^ '4'));
  std::mt19937 random(7);
  for (size_t maxChunk : {1, 3, 9, 10, 11, 64, 999}) {
    Bytes pieces = data;
    TSetupKey key(SetupPackageKey);
    for (size_t done = 0; done < pieces.size();) {
      size_t n = std::min(pieces.size() - done, size_t(random() % maxChunk) + 1);
      key.Transform(&pieces[done], n);
      done += n;
    }
    EXPECT_EQ(pieces, whole) << "chunks up to " << maxChunk;
    EXPECT_EQ(key.Position, int32_t(data.size() % 10));
  }
  EXPECT_EQ(Scramble(whole), data);
  EXPECT_THROW(TSetupKey(u""), EInvalidOperation);
}

TEST(SetupPackage, EmptyPackageHasTheKnownBytes) {
  Bytes package = BuildPackage({});
  EXPECT_EQ(package.substr(0, 4), "IPK5");
  EXPECT_EQ(LE32(package, 4), 0x7CF54C05u);
  EXPECT_EQ(LE32(package, 8), 8u);
  Bytes raw = RawStream(package);
  EXPECT_EQ(raw.substr(0, 5), Bytes("\x5D\x00\x00\x40\x00", 5)); // level 4: 4 MiB dictionary
  auto reader = Read(package);
  EXPECT_EQ(reader->Files().Count(), 0);
  EXPECT_EQ(reader->Data().View(), Bytes("\0\0\0\0\4\0\0\0", 8));
}

TEST(SetupPackage, PropertiesFollowTheLevel) {
  // Dictionary sizes by level; lc/lp/pb are always 3/0/2.
  const uint32_t dictionaries[] = {1u << 14, 1u << 16, 1u << 18, 1u << 20, 1u << 22,
                                   1u << 24, 1u << 25, 1u << 26, 1u << 26, 1u << 26};
  Bytes data = MixedData(20000, 3);
  for (int level = 0; level <= 9; ++level) {
    Bytes package = BuildPackage({{u"a", data}}, level);
    Bytes raw = RawStream(package);
    EXPECT_EQ(uint8_t(raw[0]), 0x5D) << level;
    EXPECT_EQ(LE32(raw, 1), dictionaries[level]) << level;
    EXPECT_EQ(Contents(*Read(package), u"a"), data) << level;
  }
  EXPECT_EQ(LE32(RawStream(BuildPackage({}, -1)), 1), 1u << 24); // below 0 counts as 5
}

TEST(SetupPackage, RoundTripsFilesOfEdgeSizes) {
  std::vector<File> files;
  for (size_t size : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(65537),
                      size_t(1 << 20) + 1, size_t(0)})
    files.push_back(
        {u"file" + zut::FromAscii(std::to_string(files.size())), MixedData(size, uint32_t(size))});
  Bytes package = BuildPackage(files);
  auto reader = Read(package);
  ASSERT_EQ(reader->Files().Count(), int(files.size()));
  int64_t offset = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const auto& item = reader->Files().Items(int(i));
    EXPECT_EQ(item.Name, files[i].name);
    EXPECT_EQ(item.Offset, offset); // back to back, an empty file at the end of the previous
    EXPECT_EQ(item.Size, int64_t(files[i].data.size()));
    EXPECT_EQ(Contents(*reader, files[i].name), files[i].data) << i;
    offset += item.Size;
  }
}

TEST(SetupPackage, ManyFilesAndNonAsciiNames) {
  std::vector<File> files;
  for (int i = 0; i < 2000; ++i)
    files.push_back({u"dir\\f" + zut::FromAscii(std::to_string(i)), std::to_string(i * i)});
  files.push_back({u"Лицензия.rtf", "ru"});
  files.push_back({u"説明\\図.png", "ja"});
  files.push_back({u"emoji-\U0001F600.txt", "smile"});
  files.push_back({u"", "no name"});
  auto reader = Read(BuildPackage(files));
  ASSERT_EQ(reader->Files().Count(), int(files.size()));
  for (const File& f : files)
    EXPECT_EQ(Contents(*reader, f.name), f.data);
  EXPECT_EQ(Contents(*reader, u"ЛИЦЕНЗИЯ.RTF"), "ru");
}

TEST(SetupPackage, FindIgnoresCaseNeedsEqualLengthAndTakesTheFirst) {
  auto reader = Read(BuildPackage({{u"Install.xml", "first"}, {u"INSTALL.XML", "second"}}));
  EXPECT_TRUE(reader->Contains(u"install.xml"));
  EXPECT_FALSE(reader->Contains(u"install.xm"));
  EXPECT_FALSE(reader->Contains(u"install.xml "));
  EXPECT_EQ(Contents(*reader, u"INSTALL.xml"), "first");

  std::unique_ptr<TMemoryStream> stream;
  EXPECT_FALSE(reader->ExtractFile(u"missing", stream));
  EXPECT_EQ(stream, nullptr);
}

TEST(SetupPackage, ViewFileSharesThePayload) {
  auto reader = Read(BuildPackage({{u"a", "xyz"}, {u"b", "hello"}}));
  std::unique_ptr<TMemoryViewStream> view;
  ASSERT_TRUE(reader->ViewFile(u"B", view));
  EXPECT_EQ(view->Memory(), reader->Data().Memory() + 3);
  EXPECT_EQ(view->Size(), 5);
  EXPECT_FALSE(reader->ViewFile(u"c", view));
}

TEST(SetupPackage, ReadsFromTheStreamPositionAndWithAnyKeyBytesOfTheBuilder) {
  Bytes package = BuildPackage({{u"x", "payload"}});
  Bytes embedded = "MZ-executable-bytes" + package + "trailer";
  TMemoryViewStream source(embedded.data(), embedded.size());
  source.SetPosition(19);
  TSetupPackageReader reader(source);
  EXPECT_EQ(Contents(reader, u"x"), "payload");

  // Another key makes a package the reader rejects rather than misreads.
  EXPECT_EQ(Message([&] {
              Read(BuildPackage({{u"x", "payload"}}, 4, u"0000000000"));
            }),
            "Package was corrupted");
}

// The reader reserves no more payload than a thousandfold of its compressed bytes; a payload
// that compresses better must still read whole.
TEST(SetupPackage, ReadsPayloadsThatCompressBeyondTheReservation) {
  const Bytes zeros(8 << 20, '\0');
  Bytes package = BuildPackage({{u"zeros", zeros}});
  ASSERT_LT(package.size() * 1024, zeros.size());
  EXPECT_EQ(Contents(*Read(package), u"zeros"), zeros);
}

TEST(SetupPackage, DamagedPackagesAreRejected) {
  Bytes good = BuildPackage({{u"a", MixedData(300000, 5)}, {u"b", "bbb"}});
  uint32_t length = LE32(good, 8);
  auto damaged = [&](const std::function<void(Bytes&)>& change) {
    Bytes b = good;
    change(b);
    return Message([&] { Read(b); });
  };
  const std::string corrupted = "Package was corrupted";
  EXPECT_EQ(damaged([](Bytes& b) { b[3] = '4'; }), corrupted);
  EXPECT_EQ(damaged([](Bytes& b) { b[4] ^= 1; }), corrupted);
  EXPECT_EQ(damaged([&](Bytes& b) { SetLE32(b, 8, length + 1); }), corrupted);
  EXPECT_EQ(damaged([&](Bytes& b) { SetLE32(b, 8, length - 1); }), corrupted);
  EXPECT_EQ(damaged([&](Bytes& b) { SetLE32(b, 8, 0xFFFFFFFFu); }), corrupted);
  EXPECT_EQ(damaged([&](Bytes& b) { SetLE32(b, 8, 0); }), corrupted);
  EXPECT_EQ(damaged([](Bytes& b) { b.resize(b.size() / 2); }), corrupted);
  EXPECT_EQ(damaged([](Bytes& b) { b.resize(12 + 5); }), corrupted);
  EXPECT_EQ(damaged([](Bytes& b) { b.resize(12 + 3); }), corrupted);
  EXPECT_EQ(damaged([](Bytes& b) { b[b.size() / 2] ^= 0x55; }), corrupted);
  // A properties byte above (4 * 5 + 4) * 9 + 8 describes no LZMA stream.
  EXPECT_EQ(damaged([](Bytes& b) { b[12] = char(225 ^ '7'); }), corrupted);
  // Too short for the header: the stream's own error.
  EXPECT_EQ(damaged([](Bytes& b) { b.resize(11); }), "Stream read error");
  EXPECT_THROW(Read(good.substr(0, 11)), EReadError);
  EXPECT_THROW(Read(Bytes("IPK4") + good.substr(4)), ESetupPackageReadError);
}

// A reader given a bound refuses a larger declared payload from the header alone, whether the
// claim is true (a bomb of zeros) or forged; up to the bound it reads as before.
TEST(SetupPackage, APayloadAboveTheReadersBoundIsRefusedFromTheHeader) {
  const Bytes zeros(1 << 20, '\0');
  const Bytes bomb = BuildPackage({{u"Uninstall.ini", zeros}});
  Bytes forged = BuildPackage({{u"Uninstall.ini", "[Uninstall]"}});
  SetLE32(forged, 8, 0xFFFFFFF0u);
  auto read = [](const Bytes& package, uint64_t bound) {
    return Message([&] {
      TMemoryViewStream source(package.data(), package.size());
      TSetupPackageReader reader(source, bound);
    });
  };
  const uint64_t payload = LE32(bomb, 8);
  EXPECT_EQ(read(bomb, payload - 1),
            "Package was corrupted: it declares " + std::to_string(payload) +
                " bytes of content, more than the " + std::to_string(payload - 1) +
                " bytes such a package can hold");
  EXPECT_EQ(read(bomb, payload), "(no error)");
  EXPECT_EQ(read(forged, 64 << 20).substr(0, 47),
            "Package was corrupted: it declares 4294967280 b");
}

TEST(SetupPackage, TablesThatDoNotFitTheirPayloadAreRejected) {
  auto record = [](std::u16string_view name, int64_t offset, int64_t size) {
    Bytes r(2 + 2 * name.size() + 16, '\0');
    r[0] = char(name.size());
    for (size_t i = 0; i < name.size(); ++i)
      r[2 + 2 * i] = char(name[i]);
    for (int i = 0; i < 8; ++i) {
      r[2 + 2 * name.size() + i] = char(uint64_t(offset) >> (8 * i));
      r[10 + 2 * name.size() + i] = char(uint64_t(size) >> (8 * i));
    }
    return r;
  };
  auto payload = [](const Bytes& data, const Bytes& table, uint32_t tableLength) {
    Bytes p = data + table + Bytes(4, '\0');
    SetLE32(p, p.size() - 4, tableLength);
    return p;
  };
  Bytes one = Bytes(4, '\0');
  SetLE32(one, 0, 1);
  Bytes table = one + record(u"f", 0, 4);
  auto tableSize = uint32_t(table.size());
  // The well-formed one reads.
  EXPECT_EQ(Contents(*Read(WrapPayload(payload("data", table, tableSize))), u"f"), "data");
  const std::string corrupted = "Package was corrupted";
  EXPECT_EQ(Message([&] { Read(WrapPayload(payload("data", table, tableSize + 1))); }), corrupted);
  EXPECT_EQ(Message([&] { Read(WrapPayload(payload("data", table, 0xFFFFFFF0u))); }), corrupted);
  EXPECT_EQ(Message([&] { Read(WrapPayload(payload("data", table, tableSize - 1))); }), corrupted);
  EXPECT_EQ(Message([&] { Read(WrapPayload("abc")); }), corrupted);
  for (auto [offset, size] :
       {std::pair<int64_t, int64_t>{0, 5}, {5, 0}, {-1, 1}, {1, -1}, {2, INT64_MAX}}) {
    Bytes t = one + record(u"f", offset, size);
    EXPECT_EQ(Message([&] { Read(WrapPayload(payload("data", t, uint32_t(t.size())))); }),
              corrupted)
        << offset << "," << size;
  }
  // A count of 0 or below reads no records.
  Bytes negative(4, '\xFF');
  EXPECT_EQ(Read(WrapPayload(payload("", negative, 4)))->Files().Count(), 0);
}

TEST(SetupPackage, BuilderRefusesWhatItCannotWrite) {
  TSetupPackageBuilder builder(u"7305926184");
  TMemoryStream empty;
  EXPECT_EQ(Message([&] { builder.AddFile(empty, std::u16string(65536, u'n')); }),
            "The file name is too long for a package: " + std::string(64, 'n'));
  EXPECT_EQ(builder.Files().Count(), 0);
  builder.AddFile(empty, std::u16string(65535, u'n'));
  TMemoryStream out;
  builder.Commit(out, 4);
  EXPECT_THROW(builder.Commit(out, 4), EInvalidOperation);
  EXPECT_THROW(builder.AddFile(empty, u"late"), EInvalidOperation);
  EXPECT_EQ(Read(Bytes(out.View()))->Files().Items(0).Name.size(), 65535u);
  EXPECT_THROW(TSetupPackageBuilder(u""), EInvalidOperation);
}

TEST(SetupPackage, SaveToFileWritesThePackage) {
  ScratchFolder dir("kova-package");
  std::u16string path = dir.Child("Uninstall.dat");
  {
    TSetupPackageBuilder builder(u"7305926184");
    TMemoryStream ini(std::vector<uint8_t>{'[', 'x', ']'});
    builder.AddFile(ini, u"Uninstall.ini");
    builder.SaveToFile(path, 4);
  }
  TFileStream file(path, fmOpenRead);
  TSetupPackageReader reader(file);
  EXPECT_EQ(Contents(reader, u"uninstall.INI"), "[x]");
}

TEST(SetupPackage, CommitReportsTheCompressedPayloadAsItGoes) {
  TSetupPackageBuilder builder{std::u16string(SetupPackageKey)};
  Bytes data = MixedData(200000, 7);
  TMemoryViewStream source(data.data(), data.size());
  builder.AddFile(source, u"a");
  std::vector<std::pair<uint64_t, uint64_t>> calls;
  TMemoryStream out;
  builder.Commit(out, 1, [&](uint64_t done, uint64_t total) { calls.emplace_back(done, total); });
  // The payload is the file, the table (4 + 2 + 2 + 16 bytes) and the table's length: read in
  // 64 KiB pieces, each reported once, the last one reaching the whole.
  const uint64_t payload = 200000 + 24 + 4;
  std::vector<std::pair<uint64_t, uint64_t>> expected = {
      {65536, payload}, {131072, payload}, {196608, payload}, {payload, payload}};
  EXPECT_EQ(calls, expected);
}
