// The installed configuration file written at the end of an install or update.
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/ini_file.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "product/action_config.h"
#include "product/kova_fixture.h"

namespace {

using namespace kova_test;

class ActionConfigTest : public KovaFixture {
protected:
  static std::u16string Section(std::u16string_view section) {
    return TZUTIniFile(u"C:\\Kova\\KOVA.ini").ReadSectionText(section);
  }
};

TEST_F(ActionConfigTest, PerUserAndPortableRunsReplaceSystemAndIntegration) {
  WriteIni(u"C:\\Kova\\KOVA.ini", u"[Integration]\r\nRegisterContextMenu=1\r\nOld=1\r\n"
                                  u"[System]\r\nUserMode=0\r\nVersion=4500\r\nSkin=Classic\r\n"
                                  u"[Player]\r\nVolume=80\r\n");
  CreateKova(u"/AUTO=C:\\Kova");
  setup->Settings().WriteSectionText(u"Integration",
                                     u"AssociateWithFiles=0\r\nRegisterContextMenu=0\r\n");
  setup->SetFlag(sfPortable, false);
  TSetupActionConfig().Run();
  EXPECT_EQ(Section(u"Integration"), u"AssociateWithFiles=0\r\nRegisterContextMenu=0\r\n");
  EXPECT_EQ(Section(u"System"), u"UserMode=1\r\nDefaultLang=English.lng\r\nVersion=5030\r\n");
  EXPECT_EQ(Section(u"Player"), u"Volume=80\r\n");

  // A second, portable run over it; settings without the section leave it without lines.
  setup->Settings().EraseSection(u"Integration");
  setup->SetFlag(sfPortable, true);
  TSetupActionConfig().Run();
  EXPECT_EQ(Section(u"Integration"), u"");
  EXPECT_EQ(Section(u"System"), u"UserMode=0\r\nDefaultLang=English.lng\r\nVersion=5030\r\n");
}

TEST_F(ActionConfigTest, AFileThatCannotBeSavedEndsTheRun) {
  WriteIni(u"C:\\Kova\\KOVA.ini", u"[System]\r\nVersion=4500\r\n");
  // Another program has the file open and lets others only read it. (A read-only file is
  // no obstacle: saving clears its attributes.)
  platform::FileHandle held =
      platform::CreateFile(u"C:\\Kova\\KOVA.ini", platform::GenericRead, platform::FileShareRead,
                           platform::CreationDisposition::OpenExisting);
  ASSERT_NE(held, platform::InvalidFileHandle);
  CreateKova(u"/AUTO=C:\\Kova");
  try {
    TSetupActionConfig().Run();
    FAIL() << "no error";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), platform::ErrorSharingViolation);
    EXPECT_TRUE(e.Message().ends_with(u"\r\nC:\\Kova\\KOVA.ini"))
        << platform::Utf16ToUtf8(e.Message());
  }
  platform::CloseHandle(held);
  EXPECT_EQ(TZUTIniFile(u"C:\\Kova\\KOVA.ini").ReadSectionText(u"System"), u"Version=4500\r\n");
}

} // namespace
