#include "ZUT/Base/code_page.h"
#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/strings.h"
#include "host_files.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "support/temp_machine.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

// Sections and lines as stored, empty sections included: "[name]|line|line|[name]|...".
std::u16string Dump(const TZUTIniFile& ini) {
  std::u16string out;
  for (int i = 0; i < ini.SectionCount(); ++i) {
    out += u"[" + ini.SectionName(i) + u"]";
    for (const auto& entry : ini.Sections(i).Entries())
      out += u"|" + entry.Text;
    out += u"|";
  }
  return out;
}

std::string SavedBytes(const TZUTIniFile& ini, const TZUTTextEncoding& encoding) {
  TMemoryStream m;
  ini.SaveToStream(m, encoding);
  return std::string(m.View());
}

void LoadBytes(TZUTIniFile& ini, std::string_view bytes) {
  TMemoryViewStream view(bytes.data(), bytes.size());
  ini.LoadFromStream(view);
}

std::string Utf16LE(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// Host paths of a temporary folder, as the document takes them.
std::u16string U16(const std::string& path) {
  return platform::Utf8ToUtf16(path);
}

} // namespace

TEST(IniFile, ParsesTheTextFormat) {
  struct Case {
    const char16_t* text;
    const char16_t* dump;
  } cases[] = {
      // every line end; empty lines are dropped
      {u"[A]\rx=1\ny=2\r\nz=3\u2028w=4\u2028\r\nv=5\r\n\r\n", u"[A]|x=1|y=2|z=3|w=4|v=5|"},
      // lines before the first header are lost
      {u"lost=1\r\n[A]\r\nk=v", u"[A]|k=v|"},
      // a repeated header (in any case) continues its section
      {u"[A]\r\na=1\r\n[B]\r\nb=1\r\n[a]\r\nc=1", u"[A]|a=1|c=1|[B]|b=1|"},
      // the last character of a header is dropped whatever it is; "[" alone names ""
      {u"[Main)\r\nk=v\r\n[\r\nx", u"[Main]|k=v|[]|x|"},
      // a blank before "[" makes an ordinary line; no comments; nothing is trimmed
      {u"[A]\r\n [B]\r\n;c\r\n#d=e\r\na = b ", u"[A]| [B]|;c|#d=e|a = b |"},
      // a header with no lines still makes a section
      {u"[Empty]\r\n[A]\r\nk=", u"[Empty]|[A]|k=|"},
  };
  for (const auto& c : cases) {
    TZUTIniFile ini;
    ini.LoadFromText(c.text);
    EXPECT_EQ(Dump(ini), c.dump) << platform::Utf16ToUtf8(c.text);
  }
}

TEST(IniFile, LooksUpKeysExactlyAsStored) {
  TZUTIniFile ini;
  ini.LoadFromText(u"[Main]\r\na = b\r\nKey=first\r\nkey=second\r\nno equals\r\n"
                   u"Ключ=значение\r\n=empty key\r\nx=1=2");
  // Blanks around "=" belong to the key and the value.
  EXPECT_FALSE(ini.ValueExists(u"main", u"a"));
  EXPECT_EQ(ini.ReadString(u"MAIN", u"a ", u"?"), u" b");
  // The first duplicate wins; case is ignored, also beyond ASCII.
  EXPECT_EQ(ini.ReadString(u"Main", u"KEY", u""), u"first");
  EXPECT_EQ(ini.ReadString(u"Main", u"КЛЮЧ", u""), u"значение");
  // The value is everything after the first "=".
  EXPECT_EQ(ini.ReadString(u"Main", u"x", u""), u"1=2");
  // A line without "=" has the empty key and is all value.
  EXPECT_EQ(ini.ReadString(u"Main", u"", u""), u"no equals");
  EXPECT_EQ(ini.ReadString(u"Main", u"missing", u"dflt"), u"dflt");
  EXPECT_EQ(ini.ReadString(u"Other", u"Key", u"dflt"), u"dflt");
  EXPECT_FALSE(ini.ReadString(u"Main", u"Ke").has_value());

  TZUTStringList keys;
  keys.Add(u"kept");
  ini.ReadKeys(u"Main", keys);
  EXPECT_EQ(keys.Join(u","), u"kept,a ,Key,key,Ключ,x");
}

TEST(IniFile, TypedReads) {
  TZUTIniFile ini;
  ini.LoadFromText(u"[S]\r\none=1\r\ntwo=2\r\nzero=0\r\ntrue=true\r\nyes=yes\r\nneg=-17\r\n"
                   u"hex=$1F\r\nbig=4294967296\r\nrect=1,-2,30,40\r\nbad=1,2,3\r\nbad2=1,2,3,x\r\n"
                   u"bad3=1,2,3,4,5\r\nblank=");
  struct Case {
    const char16_t* key;
    bool boolDefault, boolResult;
    int32_t intResult; // with default 99
  } cases[] = {
      {u"one", false, true, 1},    {u"two", false, true, 2},     {u"zero", true, false, 0},
      {u"true", false, false, 99}, {u"true", true, true, 99},    {u"yes", false, false, 99},
      {u"neg", false, true, -17},  {u"hex", false, true, 31},    {u"big", true, true, 99},
      {u"blank", true, true, 99},  {u"missing", true, true, 99}, {u"missing", false, false, 99},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadBool(u"S", c.key, c.boolDefault), c.boolResult)
        << platform::Utf16ToUtf8(c.key);
    EXPECT_EQ(ini.ReadInteger(u"S", c.key, 99), c.intResult);
  }
  const TRect fallback{9, 9, 9, 9};
  EXPECT_EQ(ini.ReadRect(u"S", u"rect", fallback), (TRect{1, -2, 30, 40}));
  for (const char16_t* key : {u"bad", u"bad2", u"bad3", u"blank", u"missing"})
    EXPECT_EQ(ini.ReadRect(u"S", key, fallback), fallback);

  ini.WriteRect(u"S", u"r2", {-1, 2, -3, 4});
  ini.WriteInteger(u"S", u"i", -2147483647 - 1);
  ini.WriteBool(u"S", u"b", true);
  EXPECT_EQ(ini.ReadString(u"S", u"r2", u""), u"-1,2,-3,4");
  EXPECT_EQ(ini.ReadInteger(u"S", u"i", 0), -2147483647 - 1);
  EXPECT_EQ(ini.ReadString(u"S", u"b", u""), u"1");
}

TEST(IniFile, StreamsAsHexText) {
  TZUTIniFile ini;
  ini.LoadFromText(u"[S]\r\nmixed=0A0b\r\nodd=0A0\r\nbad=0G\r\nempty=");
  TMemoryStream m;
  m.WriteBytes("xyz"); // written at the position, growing the stream; then rewound
  ASSERT_TRUE(ini.ReadStream(u"S", u"mixed", m));
  EXPECT_EQ(m.View(), std::string_view("xyz\x0A\x0B"));
  EXPECT_EQ(m.Position(), 0);

  for (const char16_t* key : {u"odd", u"bad", u"missing"}) {
    TMemoryStream untouched;
    untouched.WriteBytes("ab");
    EXPECT_FALSE(ini.ReadStream(u"S", key, untouched));
    EXPECT_EQ(untouched.View(), "ab");
    EXPECT_EQ(untouched.Position(), 2);
  }
  TMemoryStream none;
  EXPECT_TRUE(ini.ReadStream(u"S", u"empty", none));
  EXPECT_EQ(none.Size(), 0);

  TMemoryStream data(std::vector<uint8_t>{0x00, 0xAB, 0x7F, 0xFF});
  data.SetPosition(3);
  ini.WriteStream(u"S", u"out", data); // the whole stream, lower case, position kept
  EXPECT_EQ(ini.ReadString(u"S", u"out", u""), u"00ab7fff");
  EXPECT_EQ(data.Position(), 3);
  TMemoryStream empty;
  ini.WriteStream(u"S", u"out", empty);
  EXPECT_FALSE(ini.ValueExists(u"S", u"out"));
}

TEST(IniFile, WritesReplaceInPlaceOrAppend) {
  TZUTIniFile ini;
  ini.LoadFromText(u"[A]\r\nfirst=1\r\nkey=old\r\nKEY=dup\r\nlast=3");
  ini.WriteString(u"a", u"Key", u"new");    // first line with that key, in its place
  ini.WriteString(u"A", u"added", u"4");    // appended to the section
  ini.WriteString(u"B", u"k", u"v");        // new section at the end
  ini.WriteString(u"A", u"", u"empty key"); // writes "=empty key"
  EXPECT_EQ(Dump(ini), u"[A]|first=1|Key=new|KEY=dup|last=3|added=4|=empty key|[B]|k=v|");

  // The default form deletes the key when the value equals the default, case-sensitively.
  ini.WriteString(u"B", u"k", u"v", u"v");
  ini.WriteString(u"A", u"first", u"ONE", u"one");
  EXPECT_FALSE(ini.ValueExists(u"B", u"k"));
  EXPECT_TRUE(ini.SectionExists(u"B"));
  EXPECT_EQ(ini.ReadString(u"A", u"first", u""), u"one");

  EXPECT_TRUE(ini.DeleteKey(u"A", u"key"));
  EXPECT_EQ(ini.ReadString(u"A", u"key", u""), u"dup");
  EXPECT_FALSE(ini.DeleteKey(u"A", u"missing"));
  EXPECT_FALSE(ini.DeleteKey(u"Missing", u"key"));
  EXPECT_TRUE(ini.EraseSection(u"b"));
  EXPECT_FALSE(ini.EraseSection(u"b"));
  EXPECT_FALSE(ini.SectionExists(u"B"));
  EXPECT_EQ(ini.SectionCount(), 1);
  ini.Clear();
  EXPECT_TRUE(ini.IsEmpty());
}

TEST(IniFile, RefusesWhatWouldNotReadBack) {
  TZUTIniFile ini;
  ini.LoadFromText(u"[A]\r\nk=v");
  const std::u16string before = Dump(ini);
  EXPECT_THROW(ini.WriteString(u"A", u"a=b", u"c"), EZUTIniException);
  EXPECT_THROW(ini.WriteString(u"A", u"[X]", u"c"), EZUTIniException);
  EXPECT_THROW(ini.WriteString(u"A", u"k", u"v\r\n[Injected]\r\nx=1"), EZUTIniException);
  EXPECT_THROW(ini.WriteString(u"A", u"k\n", u"v"), EZUTIniException);
  EXPECT_THROW(ini.WriteString(u"A\u2028B", u"k", u"v"), EZUTIniException);
  EXPECT_THROW(ini.WriteSectionText(u"A", u"x=1\r\n[B]\r\ny=2"), EZUTIniException);
  EXPECT_EQ(Dump(ini), before);
  EXPECT_EQ(ini.UpdateCount(), 0);
  try {
    ini.WriteString(u"A", u"a=b", u"c");
  } catch (const EZUTIniException& e) {
    EXPECT_EQ(
        e.Message(),
        u"Invalid key \"a=b\": a key cannot contain \"=\" or a line break, nor begin with \"[\"");
  }
}

TEST(IniFile, SectionText) {
  TZUTIniFile ini;
  ini.LoadFromText(u"[A]\r\nk=v\r\nplain");
  EXPECT_EQ(ini.ReadSectionText(u"a"), u"k=v\r\nplain\r\n");
  EXPECT_EQ(ini.ReadSectionText(u"missing"), u"");
  ini.WriteSectionText(u"A", u"x=1\ny=2\r\n");
  ini.WriteSectionText(u"Empty", u"");
  EXPECT_EQ(Dump(ini), u"[A]|x=1|y=2|[Empty]|");
  // A section without lines exists but is not written.
  EXPECT_TRUE(ini.SectionExists(u"Empty"));
  EXPECT_EQ(SavedBytes(ini, TZUTTextEncoding::Utf8()), "\xEF\xBB\xBF[A]\r\nx=1\r\ny=2\r\n\r\n");
}

TEST(IniFile, SavesTheExactTextFormat) {
  TZUTIniFile ini;
  ini.WriteString(u"Main", u"a", u"1");
  ini.WriteString(u"Main", u"b", u"");
  ini.WriteString(u"Ü", u"k", u"v");
  EXPECT_EQ(SavedBytes(ini, TZUTTextEncoding::Utf16LE()),
            "\xFF\xFE" + Utf16LE(u"[Main]\r\na=1\r\nb=\r\n\r\n[Ü]\r\nk=v\r\n\r\n"));
  EXPECT_EQ(SavedBytes(ini, TZUTTextEncoding::Ansi(1252)),
            "[Main]\r\na=1\r\nb=\r\n\r\n[\xDC]\r\nk=v\r\n\r\n");
}

TEST(IniFile, RoundTripsInEveryEncoding) {
  const std::u16string text = u"[Ä]\r\nkey=Ünïcödé €\r\n\r\n";
  struct Case {
    TZUTTextEncoding encoding;
    std::string mark;
  } cases[] = {
      {TZUTTextEncoding::Utf16LE(), "\xFF\xFE"},
      {TZUTTextEncoding::Utf16BE(), "\xFE\xFF"},
      {TZUTTextEncoding::Utf8(), "\xEF\xBB\xBF"},
      {TZUTTextEncoding::Ansi(1252), ""},
  };
  for (const auto& c : cases) {
    TZUTIniFile source;
    source.LoadFromText(text);
    std::string bytes = SavedBytes(source, c.encoding);
    EXPECT_EQ(bytes.substr(0, c.mark.size()), c.mark);
    TZUTIniFile loaded;
    LoadBytes(loaded, bytes);
    EXPECT_EQ(loaded.Encoding(), c.encoding) << c.encoding.CodePage;
    EXPECT_TRUE(loaded.Equals(source)) << c.encoding.CodePage;
    EXPECT_EQ(SavedBytes(loaded, loaded.Encoding()), bytes);
  }
  // A new document saves as UTF-16LE.
  EXPECT_EQ(TZUTIniFile().Encoding(), TZUTTextEncoding::Utf16LE());
}

TEST(IniFile, DecodingFallsBackToTheDefaultCodePage) {
  ASSERT_TRUE(zut::SetDefaultCodePage(1251));
  TZUTIniFile ini;
  // No mark: the default code page.
  LoadBytes(ini, "[S]\r\nk=\xCF\xF0\xE8");
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"При");
  EXPECT_EQ(ini.Encoding(), TZUTTextEncoding::Ansi(1251));
  // A UTF-8 mark over bytes that are not UTF-8: the default code page, still saved as UTF-8.
  LoadBytes(ini, "\xEF\xBB\xBF[S]\r\nk=\xCF\xF0\xE8");
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"При");
  EXPECT_EQ(ini.Encoding(), TZUTTextEncoding::Utf8());
  // UTF-16 with an odd byte count: the last byte is ignored.
  LoadBytes(ini, "\xFF\xFE" + Utf16LE(u"[S]\r\nk=v") + "\x41");
  EXPECT_EQ(Dump(ini), u"[S]|k=v|");
  LoadBytes(ini, std::string("\xFE\xFF\0[\0S\0]\0\n\0k\0=\0w\x01", 17));
  EXPECT_EQ(Dump(ini), u"[S]|k=w|");
  // Unpaired surrogates and NULs in UTF-16 are kept as they are.
  LoadBytes(ini,
            "\xFF\xFE" + Utf16LE(std::u16string(u"[S]\nk=\xD800", 7) + std::u16string(1, u'\0')));
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), std::u16string(u"\xD800\0", 2));
  // An empty stream and a mark alone give an empty document.
  LoadBytes(ini, "");
  EXPECT_TRUE(ini.IsEmpty());
  LoadBytes(ini, "\xEF\xBB\xBF");
  EXPECT_TRUE(ini.IsEmpty());
  EXPECT_FALSE(zut::SetDefaultCodePage(12345));
  EXPECT_EQ(zut::DefaultCodePage(), 1251u);
  ASSERT_TRUE(zut::SetDefaultCodePage(0));
  EXPECT_EQ(zut::DefaultCodePage(), 1252u);
}

TEST(IniFile, LoadLossesNameWhatASaveWouldNotKeep) {
  struct Case {
    std::string bytes;
    std::u16string firstLoss; // empty: none
  } cases[] = {
      {"\xFF\xFE" + Utf16LE(u"[S]\r\nk=v\r\n[Empty]\r\n"), u""},
      {"\xEF\xBB\xBF[S]\nk=\xC3\xA4\n", u""},
      {"lost=1\r\nalso lost\r\n[S]\r\nk=v\r\n",
       u"2 line(s) before the first section, such as \"lost=1\""},
      {"[Main)\r\nk=v\r\n[\r\nx\r\n",
       u"2 section header(s) without a closing \"]\", such as \"[Main)\""},
      // UTF-16LE without its mark: the NULs give it away.
      {Utf16LE(u"[S]\r\nk=v\r\n"),
       u"it holds NUL bytes but no byte order mark (UTF-16 saved without its mark?)"},
      // Control characters are shown, never passed on.
      {"\xFF\xFE" + Utf16LE(std::u16string(u"\0x\r\n[S]\r\n", 8)),
       u"1 line(s) before the first section, such as \"\\x00x\""},
      {"\xEF\xBB\xBF[S]\r\nk=\xE9\r\n", u"it is marked as UTF-8 but is not valid UTF-8"},
      {"\xFF\xFE" + Utf16LE(u"[S]\r\nk=v") + "\x41", u"it ends in half a UTF-16 character"},
  };
  for (const auto& c : cases) {
    TZUTIniFile ini;
    LoadBytes(ini, c.bytes);
    EXPECT_EQ(ini.LoadLosses().empty() ? u"" : ini.LoadLosses().front(), c.firstLoss)
        << testing::PrintToString(c.bytes);
    EXPECT_LE(ini.LoadLosses().size(), 1u);
  }
  // A later load, and a missing file, start afresh.
  TempDir dir;
  WriteHostFile(dir.File("a.ini"), "lost\r\n[S]\r\nk=v\r\n");
  TZUTIniFile ini(U16(dir.File("a.ini")));
  EXPECT_EQ(ini.LoadLosses().size(), 1u);
  ini.LoadFromFile(U16(dir.File("missing.ini")));
  EXPECT_TRUE(ini.LoadLosses().empty());
}

TEST(IniFile, ChangeEventsFireOncePerOperation) {
  TZUTIniFile ini;
  int events = 0;
  ini.OnChange = [&](TZUTIniFile& sender) {
    EXPECT_EQ(&sender, &ini);
    EXPECT_EQ(sender.UpdateCount(), 0);
    ++events;
  };
  auto count = [&](auto&& operation) {
    events = 0;
    operation();
    return events;
  };
  EXPECT_EQ(count([&] { ini.WriteString(u"A", u"k", u"v"); }), 1); // new section and line
  EXPECT_EQ(count([&] { ini.LoadFromText(u"[A]\r\na=1\r\n[B]\r\nb=2\r\nc=3"); }), 1);
  EXPECT_EQ(count([&] { ini.WriteSectionText(u"A", u"x=1\r\ny=2"); }), 1);
  TZUTIniFile other;
  other.LoadFromText(u"[A]\r\nz=1\r\nw=2\r\n[C]\r\nc=1");
  EXPECT_EQ(count([&] { ini.Merge(other, true); }), 1);
  EXPECT_EQ(count([&] { ini.Assign(other); }), 1);
  EXPECT_EQ(count([&] { ini.Sections(0).SetName(u"Renamed"); }), 1);
  EXPECT_EQ(count([&] { ini.Clear(); }), 1);
  // Nothing changed, nothing reported.
  EXPECT_EQ(count([&] { ini.Clear(); }), 0);
  EXPECT_EQ(count([&] { ini.DeleteKey(u"A", u"x"); }), 0);
  EXPECT_EQ(count([&] {
              ini.BeginUpdate();
              ini.WriteString(u"A", u"1", u"1");
              ini.WriteString(u"A", u"2", u"2");
              EXPECT_EQ(events, 0);
              ini.EndUpdate();
            }),
            1);
  // An operation that fails halfway leaves no update open.
  TZUTIniFile bad;
  bad.WriteString(u"New", u"k", u"v");
  bad.Sections(0).Add(u"[not a line");
  EXPECT_THROW(ini.Merge(bad, true), EZUTIniException);
  EXPECT_EQ(ini.UpdateCount(), 0);
  EXPECT_EQ(count([&] { ini.WriteString(u"A", u"k", u"v"); }), 1);
}

TEST(IniFile, CachedHashesFollowRenamesAndEdits) {
  TZUTIniFile ini;
  ini.LoadFromText(u"[A]\r\nk=1\r\n[B]\r\nk=2");
  EXPECT_EQ(ini.ReadString(u"B", u"k", u""), u"2"); // B is now the cached section
  ini.Sections(1).SetName(u"Z");
  EXPECT_FALSE(ini.SectionExists(u"B"));
  EXPECT_EQ(ini.ReadString(u"z", u"k", u""), u"2");
  ini.EraseSection(u"Z"); // the cached section goes away
  EXPECT_FALSE(ini.SectionExists(u"Z"));
  EXPECT_EQ(ini.ReadString(u"A", u"k", u""), u"1");
  // Replacing a line through the section drops its cached key hash.
  TZUTIniFileSection& a = ini.Sections(0);
  a.SetString(0, u"other=3");
  EXPECT_FALSE(ini.ValueExists(u"A", u"k"));
  EXPECT_EQ(ini.ReadString(u"A", u"OTHER", u""), u"3");
  a.SetValue(u"other", u"4"); // the list's own name=value write goes through SetString too
  EXPECT_EQ(ini.ReadString(u"A", u"other", u""), u"4");
}

TEST(IniFile, Merge) {
  TZUTIniFile source;
  source.LoadFromText(u"[Common]\r\nkept=source\r\nnew=added\r\nnew=second\r\nno key line\r\n"
                      u"[Extra]\r\nplain line\r\nx=1");
  for (bool overwrite : {false, true}) {
    TZUTIniFile target;
    target.LoadFromText(u"[common]\r\nkept=target\r\nlocal=1");
    target.Merge(source, overwrite);
    const std::u16string kept = overwrite ? u"kept=source" : u"kept=target";
    // Keys go through WriteString (the first source value); missing sections are copied
    // line for line, lines without a key included.
    EXPECT_EQ(Dump(target), u"[common]|" + kept + u"|local=1|new=added|[Extra]|plain line|x=1|");
  }
  TZUTIniFile self;
  self.LoadFromText(u"[A]\r\nk=v");
  self.Merge(self, true);
  self.Assign(self);
  EXPECT_EQ(Dump(self), u"[A]|k=v|");
}

TEST(IniFile, AssignAndEquals) {
  TZUTIniFile source, copy;
  source.LoadFromText(u"[A]\r\nk=v\r\n[Empty]");
  copy.SetEncoding(TZUTTextEncoding::Utf8());
  copy.WriteString(u"Old", u"x", u"y");
  copy.Assign(source);
  // The empty section does not survive: Assign goes through the saved text.
  EXPECT_EQ(Dump(copy), u"[A]|k=v|");
  EXPECT_EQ(copy.Encoding(), TZUTTextEncoding::Utf16LE());
  EXPECT_TRUE(copy.Modified()); // so that a document tied to a file saves what it was given
  EXPECT_TRUE(copy.Equals(source));
  copy.WriteString(u"A", u"k", u"V");
  EXPECT_FALSE(copy.Equals(source));
}

TEST(IniFile, FilesLoadSaveAndUpdate) {
  TempDir dir;
  const std::u16string path = U16(dir.File("a.ini"));
  {
    TZUTIniFile missing(path, false);
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_EQ(missing.LastFileError(), 2u);
    EXPECT_EQ(missing.FileName(), path);
    EXPECT_TRUE(missing.UpdateFile()); // nothing changed, nothing written
    EXPECT_TRUE(ReadHostFile(dir.File("a.ini")).empty());
    missing.WriteString(u"S", u"k", u"v");
    EXPECT_TRUE(missing.Modified());
    EXPECT_TRUE(missing.UpdateFile());
    EXPECT_FALSE(missing.Modified());
  }
  EXPECT_EQ(ReadHostFile(dir.File("a.ini")), "\xFF\xFE" + Utf16LE(u"[S]\r\nk=v\r\n\r\n"));

  // A UTF-8 file keeps its encoding through auto-save.
  WriteHostFile(dir.File("u.ini"), "\xEF\xBB\xBF[S]\nk=\xC3\xA4\n");
  {
    TZUTIniFile ini(U16(dir.File("u.ini")), true);
    EXPECT_EQ(ini.LastFileError(), 0u);
    EXPECT_FALSE(ini.Modified());
    ini.WriteString(u"S", u"n", u"ö");
  }
  EXPECT_EQ(ReadHostFile(dir.File("u.ini")), "\xEF\xBB\xBF[S]\r\nk=\xC3\xA4\r\nn=\xC3\xB6\r\n\r\n");

  TZUTIniFile ini;
  EXPECT_FALSE(ini.UpdateFile()); // no file name
  ini.WriteString(u"S", u"k", u"v");
  EXPECT_FALSE(ini.SaveToFile(U16(dir.File("no/such/folder.ini")), TZUTTextEncoding::Utf16LE()));
  EXPECT_EQ(ini.LastFileError(), 3u);
  EXPECT_TRUE(ini.MergeFile(U16(dir.File("u.ini")), false));
  EXPECT_EQ(ini.ReadString(u"S", u"n", u""), u"ö");
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"v");
  EXPECT_FALSE(ini.MergeFile(U16(dir.File("nothing.ini")), false));
  EXPECT_EQ(ini.LastFileError(), 2u);
}

TEST(IniFile, LoadingIsNoChangeAndSavingReplacesAReadOnlyFile) {
  TempMachine machine;
  const std::u16string path = u"C:\\ro.ini";
  WriteHostFile(machine.DriveC() + "/ro.ini", "[S]\r\nk=old\r\n");
  ASSERT_TRUE(platform::SetFileAttributes(path, platform::FileAttributeReadOnly));

  TZUTIniFile ini(path, false);
  int changes = 0;
  ini.OnChange = [&](TZUTIniFile&) { ++changes; };
  LoadBytes(ini, "[S]\r\nk=new\r\n");
  EXPECT_FALSE(ini.Modified());
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(ini.UpdateFile()); // nothing to save
  EXPECT_EQ(ReadHostFile(machine.DriveC() + "/ro.ini"), "[S]\r\nk=old\r\n");

  ASSERT_TRUE(ini.SaveToFile(path, TZUTTextEncoding::Ansi(1252))) << ini.LastFileError();
  EXPECT_EQ(ReadHostFile(machine.DriveC() + "/ro.ini"), "[S]\r\nk=new\r\n\r\n");
  EXPECT_EQ(platform::GetFileAttributes(path) & platform::FileAttributeReadOnly, 0u);
}

TEST(IniFile, NeverOverwritesAFileItCouldNotRead) {
  TempDir dir;
  // A folder stands for a file that exists but cannot be opened for reading.
  std::filesystem::create_directory(dir.File("locked.ini"));
  std::u16string reported;
  {
    TZUTIniFile ini(U16(dir.File("locked.ini")), true);
    ini.OnAutoSaveError = [&](TZUTIniFile&, const std::u16string& message) { reported = message; };
    EXPECT_TRUE(ini.IsEmpty());
    EXPECT_EQ(ini.LastFileError(), 5u);
    ini.WriteString(u"S", u"k", u"v");
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_EQ(ini.LastFileError(), 5u);
    EXPECT_TRUE(ini.Modified());
  }
  // The reason in the system's words (Wine words some of them its own way).
  EXPECT_EQ(reported,
            u"Cannot save \"" + U16(dir.File("locked.ini")) + u"\". " + zut::SysErrorMessage(5));
}

TEST(IniFile, UpdateFileKeepsTextTheAnsiCodePageCannotHold) {
  TempDir dir;
  WriteHostFile(dir.File("ansi.ini"), "[S]\r\nk=caf\xE9\r\n");
  TZUTIniFile ini(U16(dir.File("ansi.ini")), false);
  EXPECT_EQ(ini.Encoding(), TZUTTextEncoding::Ansi(1252));
  ini.WriteString(u"S", u"q", u"what?");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(ReadHostFile(dir.File("ansi.ini")), "[S]\r\nk=caf\xE9\r\nq=what?\r\n\r\n");
  ini.WriteString(u"S", u"ru", u"Привет");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(ini.Encoding(), TZUTTextEncoding::Utf16LE());
  TZUTIniFile back(U16(dir.File("ansi.ini")), false);
  EXPECT_EQ(back.ReadString(u"S", u"ru", u""), u"Привет");
  EXPECT_EQ(back.ReadString(u"S", u"k", u""), u"café");
}

TEST(IniFile, LargeInput) {
  // A line of a million characters, and many sections that each repeat: both stay whole.
  std::u16string longValue(1'000'000, u'x');
  std::u16string text = u"[Long]\r\nk=" + longValue + u"\r\n";
  for (int i = 0; i < 20000; ++i)
    text += u"[S" + zut::IntToStr(i % 5000) + u"]\r\nk" + zut::IntToStr(i) + u"=v\r\n";
  TZUTIniFile ini;
  ini.LoadFromText(text);
  EXPECT_EQ(ini.SectionCount(), 5001);
  EXPECT_EQ(ini.Sections(1).Count(), 4);
  EXPECT_EQ(ini.ReadString(u"s4999", u"k19999", u""), u"v");
  TZUTIniFile copy;
  LoadBytes(copy, SavedBytes(ini, TZUTTextEncoding::Utf8()));
  EXPECT_EQ(copy.ReadString(u"Long", u"k", u""), longValue);
  EXPECT_TRUE(copy.Equals(ini));
}
