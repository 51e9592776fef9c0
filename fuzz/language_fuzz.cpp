// Fuzz target: a language file. The rest of the input is loaded as a language file would be
// (an INI document from the package's bytes); its description is read from section "File"
// and it is merged over an English table, with and without overwriting, as the setup builds
// its string table. After merging, every key of the language file must read back from the
// table as the language's value (overwrite) or the English one (no overwrite, English had it).
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/streams.h"
#include "fuzz_support.h"

namespace {

const char16_t EnglishText[] = u"[File]\r\nName=English\r\nLangId=1033\r\nVersionId=1\r\n"
                               u"Family=EN\r\nIcon=00000100\r\n"
                               u"[Common]\r\nCaption=Setup\r\nbNext=&Next >\r\nE4=Cancelled\r\n"
                               u"QM2=Cannot write %s\r\n[PageSetup]\r\nlPath=Folder:\r\n";

void ReadDescription(const TZUTIniFile& language) {
  language.ReadString(u"File", u"Name", u"");
  language.ReadString(u"File", u"Author", u"");
  language.ReadInteger(u"File", u"LangId", 0);
  language.ReadInteger(u"File", u"VersionId", 0);
  language.ReadInteger(u"File", u"ANSICP", 0);
  language.ReadString(u"File", u"Family", u"EN");
  TMemoryStream icon;
  language.ReadStream(u"File", u"Icon", icon);
}

void CheckMerged(const TZUTIniFile& language, const TZUTIniFile& english, const TZUTIniFile& table,
                 bool overwrite) {
  for (int i = 0; i < language.SectionCount(); ++i) {
    const std::u16string& section = language.SectionName(i);
    TZUTStringList keys;
    language.ReadKeys(section, keys);
    for (int k = 0; k < keys.Count(); ++k) {
      auto merged = table.ReadString(section, keys[k]);
      FUZZ_CHECK(merged.has_value());
      auto expected = overwrite || !english.ValueExists(section, keys[k])
                          ? language.ReadString(section, keys[k])
                          : english.ReadString(section, keys[k]);
      FUZZ_CHECK(*merged == *expected);
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TZUTIniFile language;
    TMemoryViewStream stream(data, size);
    language.LoadFromStream(stream);
    ReadDescription(language);
    TZUTIniFile english;
    english.LoadFromText(EnglishText);
    for (bool overwrite : {true, false}) {
      TZUTIniFile table;
      table.Assign(english);
      table.Merge(language, overwrite);
      CheckMerged(language, english, table, overwrite);
    }
  } catch (const Exception&) {
    // Refusing input with an error is a valid outcome; crashes and other exceptions are not.
  }
  return 0;
}
