#include "ZUT/Base/code_page.h"
#include "ZUT/Base/localization.h"

#include <gtest/gtest.h>
#include <string>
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

} // namespace
