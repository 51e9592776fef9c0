#include "core/setup_script.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::unique_ptr<TSetupScript> Load(std::string_view xml) {
  auto script = std::make_unique<TSetupScript>();
  TMemoryViewStream stream(xml.data(), xml.size());
  script->LoadFromStream(stream);
  return script;
}

TEST(SetupScriptTest, ReadsGroupsAndSettingsUnderAnyRootName) {
  auto script = Load(R"(<?xml version="1.0" encoding="UTF-8"?>
<Whatever>
  <SETUP><License><file name="License_EN.rtf" lang-family="EN"/><File name="License.rtf"/></License></SETUP>
  <PRODUCT>
    <Components>
      <FILE name="$DEST\bin\Player.exe">KOVA.exe</FILE>
      <File name="$DEST\Docs\Readme.txt"/>
      <Other name="ignored"/>
    </Components>
    <Components>Plain.dll</Components>
    <Settings>
      <Setting name="ProductName" value="KOVA"/>
      <anything name="productname" value="KOVA Player"/>
      <x value="no name"/>
    </Settings>
    <Actions><File name="$DEST\KOVA.exe">Run KOVA</File></Actions>
    <Shortcuts><File name="$DESKTOP\KOVA.lnk">$DEST\KOVA.exe</File></Shortcuts>
  </PRODUCT>
</Whatever>)");

  ASSERT_EQ(script->Components.Count(), 3);
  const TSetupScriptFile& first = script->Components.Items(0);
  EXPECT_EQ(first.FileName, u"$DEST\\bin\\Player.exe");
  EXPECT_EQ(first.DisplayName(), u"KOVA.exe");
  EXPECT_EQ(script->Components.Items(1).DisplayName(), u"Readme.txt");
  // A group without child elements is one entry named by its text.
  EXPECT_EQ(script->Components.Items(2).FileName, u"Plain.dll");
  EXPECT_EQ(script->Components.Items(2).DisplayName(), u"Plain.dll");

  EXPECT_EQ(script->GetSetting(u"PRODUCTNAME"), u"KOVA Player"); // the later one wins
  EXPECT_EQ(script->ProductSettings.Count(), 3);
  EXPECT_EQ(script->ProductSettings[2], u"=no name");
  EXPECT_EQ(script->GetSetting(u"Missing"), u"");

  ASSERT_EQ(script->Actions.Count(), 1);
  EXPECT_EQ(script->Actions.Items(0).DisplayName(), u"Run KOVA");
  ASSERT_EQ(script->Shortcuts.Count(), 1);
  EXPECT_EQ(script->Shortcuts.Items(0).DisplayName(), u"$DEST\\KOVA.exe");

  ASSERT_EQ(script->License.Count(), 2);
  TSetupScriptFile* entry = nullptr;
  ASSERT_TRUE(script->License.FindByLangFamily(u"en", entry));
  EXPECT_EQ(entry->FileName, u"License_EN.rtf");
  ASSERT_TRUE(script->License.FindByLangFamily(u"DE", entry)); // the entry without family
  EXPECT_EQ(entry->FileName, u"License.rtf");
}

TEST(SetupScriptTest, IncompleteScriptsLeaveGroupsEmpty) {
  struct Case {
    const char* xml;
    int components;
  } cases[] = {
      {"", 0},
      {"<root><setup/></root>", 0},
      {"<root><Components>A.dll</Components></root>", 0}, // groups only count under product
      // A fault keeps what came before it.
      {"<root><product><Components>A.dll</Components><Settings><x name=\"a\"", 1},
  };
  for (const Case& c : cases) {
    auto script = Load(c.xml);
    EXPECT_EQ(script->Components.Count(), c.components) << c.xml;
    EXPECT_EQ(script->License.Count(), 0) << c.xml;
    EXPECT_EQ(script->GetSetting(u"a"), u"") << c.xml;
  }
}

TEST(SetupScriptTest, SecondTopLevelElementIsNotRead) {
  auto script = Load("<a><product><Components>A.dll</Components></product></a>"
                     "<b><product><Components>B.dll</Components></product></b>");
  ASSERT_EQ(script->Components.Count(), 1);
  EXPECT_EQ(script->Components.Items(0).FileName, u"A.dll");
}

} // namespace
