#include "ZUT/Base/ini_file.h"
#include "core/package/setup_package.h"
#include "core/uninstall_record.h"
#include "host_files.h"
#include "platform/text.h"

#include <gtest/gtest.h>

TEST(UninstallRecord, SettingsThenInstalledFilesRelativeToTheDestination) {
  TZUTIniFile settings;
  settings.WriteString(u"Common", u"RemoveBackups", u"1");
  settings.WriteString(u"Uninstall", u"Count", u"7");
  settings.WriteString(u"Uninstall", u"0", u"stale.txt");
  settings.WriteString(u"Integration", u"ShortcutDesktop", u"0");
  settings.WriteSectionText(u"Empty", u"");

  TZUTIniFile ini;
  StartUninstallIni(settings, ini);
  const std::u16string dest = u"C:\\Program Files (x86)\\KOVA\\";
  AddUninstallEntry(ini, dest, u"C:\\Program Files (x86)\\KOVA\\KOVA.exe");
  AddUninstallEntry(ini, dest, u"c:\\program files (x86)\\kova\\Lang\\English.lng");
  AddUninstallEntry(ini, dest, u"C:\\Users\\Public\\Desktop\\KOVA.lnk");

  test_support::TempDir dir;
  const std::string dataPath = dir.File("Uninstall.dat");
  SaveUninstallData(ini, platform::Utf8ToUtf16(dataPath));

  TFileStream file(platform::Utf8ToUtf16(dataPath), fmOpenRead);
  TSetupPackageReader reader(file);
  ASSERT_EQ(reader.Files().Count(), 1);
  std::unique_ptr<TMemoryStream> stream;
  ASSERT_TRUE(reader.ExtractFile(u"Uninstall.ini", stream));
  const std::u16string expected = u"\uFEFF[Common]\r\nRemoveBackups=1\r\n\r\n"
                                  u"[Integration]\r\nShortcutDesktop=0\r\n\r\n"
                                  u"[Uninstall]\r\n0=KOVA.exe\r\nCount=3\r\n1=Lang\\English.lng\r\n"
                                  u"2=C:\\Users\\Public\\Desktop\\KOVA.lnk\r\n\r\n";
  ASSERT_EQ(stream->Size(), static_cast<int64_t>(expected.size() * 2));
  std::u16string text(expected.size(), u'\0');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(stream->Memory()[2 * i] | (stream->Memory()[2 * i + 1] << 8));
  EXPECT_EQ(text, expected);
}

TEST(UninstallRecord, EntriesAreReadByIndexUpToCount) {
  TZUTIniFile ini;
  ini.LoadFromText(u"[Uninstall]\r\n1=b.txt\r\nCount=4\r\n0=a.txt\r\n07=padded\r\n"
                   u"3=d.txt\r\n3=second\r\n4=beyond\r\n-1=negative\r\n");
  // Key 2 is missing and gives no entry; the first line of key 3 counts.
  EXPECT_EQ(ReadUninstallEntries(ini), (std::vector<std::u16string>{u"a.txt", u"b.txt", u"d.txt"}));

  // A damaged count is bounded by the lines that are there.
  ini.LoadFromText(u"[Uninstall]\r\nCount=2147483647\r\n0=a.txt\r\n");
  EXPECT_EQ(ReadUninstallEntries(ini), (std::vector<std::u16string>{u"a.txt"}));
  for (const char16_t* text : {u"[Uninstall]\r\nCount=0\r\n0=a.txt\r\n",
                               u"[Uninstall]\r\nCount=-5\r\n0=a.txt\r\n", u"[Common]\r\nA=1\r\n"}) {
    ini.LoadFromText(text);
    EXPECT_TRUE(ReadUninstallEntries(ini).empty());
  }
}

TEST(UninstallRecord, OnlyEntriesBelowTheDestinationResolve) {
  const std::u16string dest = u"C:\\Program Files (x86)\\KOVA\\";
  struct Case {
    std::u16string entry;
    bool resolves;
  } cases[] = {
      {u"KOVA.exe", true},
      {u"Skins\\Dark.vsk", true},
      {u"Skins\\..\\KOVA.exe", true},
      {u"Skins/Dark.vsk", true},
      {u"", false},
      {u"C:\\Users\\Public\\Desktop\\KOVA.lnk", false},
      {u"\\Windows\\notepad.exe", false},
      {u"C:Windows\\notepad.exe", false},
      {u"\\\\server\\share\\file", false},
      {u"\\\\?\\C:\\Windows\\notepad.exe", false},
      {u"..\\Other\\other.exe", false},
      {u"Skins\\..\\..\\Other\\other.exe", false},
      {u"..", false},
      {u".", false},
      {u"Skins\\..", false},
      {u"../../Windows/win.ini", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.entry));
    std::u16string path;
    EXPECT_EQ(ResolveUninstallEntry(dest, c.entry, path), c.resolves);
    if (c.resolves) {
      EXPECT_EQ(path, dest + c.entry);
    }
  }
}

// A record that no install wrote must stop the uninstaller before it acts: counted as empty,
// it would unregister the product and delete nothing.
TEST(UninstallRecord, DamagedDataIsRefusedBeforeUse) {
  auto check = [](const std::vector<std::pair<std::u16string, std::string>>& files) {
    TSetupPackageBuilder builder{std::u16string(SetupPackageKey)};
    for (const auto& [name, bytes] : files) {
      TMemoryViewStream source(bytes.data(), bytes.size());
      builder.AddFile(source, name);
    }
    TMemoryStream package;
    builder.Commit(package, 0);
    package.SetPosition(0);
    TSetupPackageReader reader(package);
    try {
      CheckUninstallData(reader);
    } catch (const Exception& e) {
      return std::string(e.what());
    }
    return std::string("ok");
  };
  const std::string damaged = "The uninstall data is damaged: ";
  const std::string advice = " Install the product again to repair it.";
  struct Case {
    const char* name;
    std::vector<std::pair<std::u16string, std::string>> files;
    std::string result;
  } cases[] = {
      {"no ini",
       {{u"Other.ini", "[Uninstall]\r\nCount=0\r\n"}},
       damaged + "it holds no \"Uninstall.ini\"." + advice},
      {"garbage",
       {{u"Uninstall.ini", std::string("\x07\xff\x00garbage\r\nx=y", 15)}},
       damaged + "\"Uninstall.ini\" has no section \"Uninstall\"." + advice},
      {"no section",
       {{u"Uninstall.ini", "[Common]\r\nRemoveBackups=1\r\n"}},
       damaged + "\"Uninstall.ini\" has no section \"Uninstall\"." + advice},
      {"no count",
       {{u"Uninstall.ini", "[Uninstall]\r\n0=KOVA.exe\r\n"}},
       damaged + "the number of installed files is missing or invalid." + advice},
      {"bad count",
       {{u"Uninstall.ini", "[Uninstall]\r\nCount=-1\r\n"}},
       damaged + "the number of installed files is missing or invalid." + advice},
      {"missing entry",
       {{u"Uninstall.ini", "[Uninstall]\r\nCount=2\r\n0=KOVA.exe\r\n"}},
       damaged + "the list of installed files is incomplete." + advice},
      {"written by an install",
       {{u"Uninstall.ini", "[Uninstall]\r\nCount=1\r\n0=KOVA.exe\r\n"}},
       "ok"},
      {"nothing recorded", {{u"Uninstall.ini", "[Uninstall]\r\nCount=0\r\n"}}, "ok"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(check(c.files), c.result) << c.name;
}
