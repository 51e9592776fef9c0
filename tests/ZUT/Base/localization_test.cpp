#include "ZUT/Base/code_page.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/localization.h"
#include "platform/process.h"
#include "platform/text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class RecordingListener : public IZUTLanguageListener {
public:
  void LanguageChanging() override { calls.push_back("changing"); }
  void LanguageChanged() override { calls.push_back("changed"); }
  void LanguageChangeComplete() override { calls.push_back("complete"); }
  std::vector<std::string> calls;
};

void LoadText(TZUTLocalization& file, std::string_view text) {
  TMemoryViewStream stream(text.data(), text.size());
  file.LoadFromStream(stream);
}

TEST(LocalizationTest, LoadingSetsCodePageAndTellsListenersInOrder) {
  const unsigned previous = zut::DefaultCodePage();
  TZUTLocalization file;
  RecordingListener listener, removed;
  file.AddListener(&listener);
  file.AddListener(&listener); // once only
  file.AddListener(&removed);
  file.RemoveListener(&removed);

  LoadText(file, "[File]\r\nANSICP=1251\r\n[Common]\r\nQM=Close\\nnow?\r\nE4=a\\\\b\r\n");
  EXPECT_EQ(zut::DefaultCodePage(), 1251u);
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"changing", "changed", "complete"}));
  EXPECT_TRUE(removed.calls.empty());

  EXPECT_EQ(file.ReadString(u"Common", u"QM", u""), u"Close\r\nnow?");
  EXPECT_EQ(file.ReadString(u"Common", u"Missing", u"dflt"), u"dflt");

  // Without "ANSICP" the system's code page comes back.
  LoadText(file, "[File]\r\nName=English\r\n");
  EXPECT_EQ(zut::DefaultCodePage(), previous);
}

TEST(LocalizationTest, LineBreakConvention) {
  struct Case {
    std::u16string_view in, out;
  } cases[] = {{u"a\\nb", u"a\r\nb"},
               {u"\\n", u"\r\n"},
               {u"a\\", u"a\\"},
               {u"\\x\\nn", u"\\x\r\nn"},
               {u"", u""}};
  for (const Case& c : cases)
    EXPECT_EQ(ExpandLineBreaks(c.in), c.out);
}

TEST(LocalizationTest, LanguageInfo) {
  TZUTIniFile file;
  file.LoadFromText(u"[File]\r\nName=Deutsch\r\nLangId=1031\r\nVersionId=x\r\nIcon=00010a\r\n");
  TZUTLangInfo info;
  LangGetInfo(file, info);
  EXPECT_EQ(info.Name, u"Deutsch");
  EXPECT_EQ(info.LangId, 1031);
  EXPECT_EQ(info.VersionId, 0);
  EXPECT_EQ(info.Icon.Size(), 3);

  file.LoadFromText(u"[File]\r\nIcon=0g\r\n");
  LangGetInfo(file, info);
  EXPECT_EQ(info.Icon.Size(), 0); // not hexadecimal: no icon
  EXPECT_EQ(info.LangId, 0);
}

TEST(LocalizationTest, RelativeNamesAreTakenBelowTheLanguageFolder) {
  namespace fs = std::filesystem;
#ifdef _WIN32
  const fs::path langs = fs::path(platform::GetModuleFileName()).parent_path() / "Langs";
#else
  // The emulated machine's name for the program is not a Linux path.
  const fs::path langs = fs::read_symlink("/proc/self/exe").parent_path() / "Langs";
#endif
  const std::string sub = "test-" + std::to_string(::getpid());
  struct Cleanup {
    fs::path langs, folder;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
      fs::remove(langs, ignored); // only when nothing else is in it
    }
  } cleanup{langs, langs / sub};
  fs::create_directories(cleanup.folder);
  std::ofstream(cleanup.folder / "German.lng") << "[File]\r\nName=Deutsch\r\n";

  const std::u16string relative = platform::Utf8ToUtf16(sub) + u"\\German.lng";
  TZUTLocalization file;
  file.LoadFromFile(relative);
  EXPECT_EQ(file.FileName(), zut::LanguageFolder() + relative);
  EXPECT_EQ(file.ReadString(u"File", u"Name", u""), u"Deutsch");

  // A full path is taken as it is.
  std::ofstream(cleanup.folder / "Other.lng") << "[File]\r\nName=Other\r\n";
  const std::u16string full = platform::Utf8ToUtf16((cleanup.folder / "Other.lng").string());
  file.LoadFromFile(full);
  EXPECT_EQ(file.FileName(), full);
  EXPECT_EQ(file.ReadString(u"File", u"Name", u""), u"Other");
}

} // namespace

TEST(LocalizationTest, ListItemsAndEditButtonsTakeTheirTextsFromTheirKeys) {
  LoadText(zut::LangFile(), "[Combo]\r\ni[1]=Second\r\n[Edit]\r\nb[0]=Browse...\r\n"
                            "b[2]=\r\ni[0]=not a button\r\n");
  std::vector<std::u16string> items = {u"one", u"two", u"three"};
  zut::LangLocalizeItems(u"Combo", items);
  EXPECT_EQ(items, (std::vector<std::u16string>{u"one", u"Second", u"three"}));
  // A key that is present but empty empties the caption; a missing key keeps it.
  std::vector<std::u16string> buttons = {u"...", u"Clear", u"Go"};
  zut::LangLocalizeButtons(u"Edit", buttons);
  EXPECT_EQ(buttons, (std::vector<std::u16string>{u"Browse...", u"Clear", u""}));
  LoadText(zut::LangFile(), "");
}
