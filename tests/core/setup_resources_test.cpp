#include "ZUT/Base/file_system.h"
#include "core/setup_errors.h"
#include "core/setup_fixture.h"
namespace {

using namespace setup_test;

class SetupResourcesTest : public SetupFixture {};

std::string Lng(std::string_view name, int langId, std::string_view rest = "") {
  return "[File]\r\nName=" + std::string(name) + "\r\nLangId=" + std::to_string(langId) + "\r\n" +
         std::string(rest);
}

TEST_F(SetupResourcesTest, StreamsComeFromTheProductPackageFirst) {
  TSetup& s = Create(u"", {{u"install.xml", DefaultScript()}, {u"Both.txt", "setup"}},
                     {{u"Both.txt", "product"}, {u"Only.txt", "a\r\nb"}});
  EXPECT_EQ(s.Resources().GetStream(u"BOTH.TXT")->View(), "product");
  EXPECT_EQ(s.Resources().LoadStrings(u"Only.txt")->Count(), 2);
  EXPECT_EQ(s.ProductInfo().GetName(), u"Demo"); // the script was found in lower case
  try {
    s.Resources().GetStream(u"Missing.png");
    ADD_FAILURE();
  } catch (const EInstallerInstallError& e) {
    EXPECT_EQ(e.Message(), u"Cannot locate \"Missing.png\" file in setup archive");
  }
}

TEST_F(SetupResourcesTest, PackageFaults) {
  auto broken = [](std::string setup) {
    return [setup] {
      TSetupPackageStreams streams;
      streams.Setup = std::make_unique<TMemoryStream>();
      streams.Setup->Write(setup.data(), setup.size());
      streams.Setup->Seek(0, SeekOrigin::Begin);
      streams.Product = std::make_unique<TMemoryStream>();
      std::string product = BuildPackage({});
      streams.Product->Write(product.data(), product.size());
      streams.Product->Seek(0, SeekOrigin::Begin);
      return streams;
    };
  };
  std::string damaged = BuildPackage({{u"Install.xml", DefaultScript()}});
  damaged[damaged.size() / 2] ^= 0x55;
  EXPECT_THROW(TSetup(u"", broken(damaged)), ESetupPackageReadError);
  try {
    TSetup(u"", broken(BuildPackage({{u"English.lng", EnglishLng()}})));
    ADD_FAILURE();
  } catch (const EInstallerInstallError& e) {
    EXPECT_EQ(e.Message(), u"Cannot locate \"Install.xml\" file in setup archive");
  }
}

TEST_F(SetupResourcesTest, LanguageFilesInNaturalOrder) {
  TSetup& s = Create(u"", {{u"Install.xml", DefaultScript()},
                           {u"Lang10.lng", ""},
                           {u"English.lng", EnglishLng()},
                           {u"notes.lngx", ""},
                           {u"lang9.LNG", ""},
                           {u"German.lng", ""}});
  const TZUTStringList& files = s.Resources().LanguageFiles();
  EXPECT_EQ(files.Join(u","), u"English.lng,German.lng,lang9.LNG,Lang10.lng");
}

// The emulated machine is told its user interface's language.
#ifndef _WIN32
TEST_F(SetupResourcesTest, ChosenLanguageMergesOverEnglish) {
  machine = nullptr; // one machine at a time
  platform::host::HostConfig config;
  config.uiLanguage = 1031;
  machine = std::make_unique<TempMachine>(true, config);
  const std::string script = R"(<s><setup><license>
      <File name="License_DE.rtf" lang-family="de"/><File name="License.rtf"/>
    </license></setup><product><Settings><x name="ProductName" value="Demo"/></Settings></product></s>)";
  TSetup& s =
      Create(u"", {{u"Install.xml", script},
                   {u"English.lng", EnglishLng() + "OnlyEn=English\\ntext\r\nBoth=en\r\n"},
                   {u"German.lng",
                    Lng("Deutsch", 1031, "Family=DE\r\n[Common]\r\nBoth=\r\n[Extra]\r\nX=1\r\n")},
                   {u"License_DE.rtf", "deutsch"},
                   {u"License.rtf", "english"}});
  EXPECT_EQ(s.Resources().LangName(), u"");
  s.Resources().InitializeLanguages();
  EXPECT_EQ(s.Resources().LangName(), u"German");
  EXPECT_EQ(s.Resources().GetLanguageFamily(), u"DE");
  EXPECT_EQ(s.Resources().GetString(u"Common", u"OnlyEn"), u"English\r\ntext");
  EXPECT_EQ(s.Resources().GetString(u"Common", u"Both"), u""); // present but empty in German
  EXPECT_EQ(s.Resources().GetString(u"Extra", u"X"), u"1");
  EXPECT_EQ(s.Resources().GetString(u"Common", u"Missing"), u"");
  EXPECT_EQ(s.Resources().GetLicense()->View(), "deutsch");
}
#endif

TEST_F(SetupResourcesTest, EnglishAloneWhenNothingElseFitsAndFamilyDefault) {
  TSetup& s = Create(u"/AUTO", {{u"Install.xml", DefaultScript()}, {u"English.lng", EnglishLng()}});
  TSetupResources::LanguageChooser = [](const auto&, int) {
    ADD_FAILURE() << "an automatic run never asks";
    return -1;
  };
  s.Resources().InitializeLanguages();
  TSetupResources::LanguageChooser = nullptr;
  EXPECT_EQ(s.Resources().LangName(), u"English");
  EXPECT_EQ(s.Resources().GetLanguageFamily(), u"EN");
  EXPECT_EQ(s.Resources().GetLicense(), nullptr); // the script names no licence

  TSetup& asked = Create(u"", {{u"Install.xml", DefaultScript()},
                               {u"English.lng", EnglishLng()},
                               {u"French.lng", Lng("Francais", 1036)}});
  TSetupResources::LanguageChooser = [](const auto& items, int preselected) {
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(items[static_cast<size_t>(preselected)].LangId, 1033);
    return -1; // no selection: English
  };
  asked.Resources().InitializeLanguages();
  TSetupResources::LanguageChooser = nullptr;
  EXPECT_EQ(asked.Resources().LangName(), u"English");

  EXPECT_THROW(Create(u"", {{u"Install.xml", DefaultScript()}}).Resources().InitializeLanguages(),
               EInstallerInstallError);
}

TEST_F(SetupResourcesTest, PreselectionAndDisplayOrder) {
  TSetup& s = Create(u"", {{u"Install.xml", DefaultScript()},
                           {u"a.lng", Lng("spanish", 1034)},
                           {u"b.lng", Lng("Francais", 1036)},
                           {u"c.lng", Lng("English", 1033)},
                           {u"d.lng", Lng("Deutsch", 1031)},
                           {u"e.lng", Lng("deutsch", 0)}});
  std::vector<TSetupLanguageItem> items = s.Resources().LanguageItems();
  std::u16string order;
  for (const auto& item : items)
    order += item.Name + u"/" + zut::IntToStr(item.Index) + u" ";
  EXPECT_EQ(order, u"Deutsch/3 deutsch/4 English/2 Francais/1 spanish/0 ");

  auto pick = [](std::vector<TSetupLanguageItem> list, int32_t ui) {
    int at = TSetupResources::PreselectLanguage(list, ui);
    return at < 0 ? std::u16string(u"-") : list[static_cast<size_t>(at)].Name;
  };
  EXPECT_EQ(pick(items, 1031), u"Deutsch");
  EXPECT_EQ(pick(items, 1049), u"English");
  EXPECT_EQ(pick({{u"Francais", 1036, 0}, {u"spanish", 1034, 1}}, 1031), u"Francais");
  EXPECT_EQ(pick({{u"NoId", 0, 0}, {u"Other", 1036, 1}}, 0), u"NoId");
  EXPECT_EQ(pick({}, 1031), u"-");
}

TEST_F(SetupResourcesTest, ExpandVariables) {
  TSetup& s = Create(u"/AUTO=C:\\Dest");
  const TSetupResources& r = s.Resources();
  const std::u16string temp = zut::GetTempFolder();
  struct Case {
    std::u16string_view in;
    std::u16string out;
  } cases[] = {
      {u"$DEST\\new", u"C:\\Dest\\\r\new"}, // the line break is found before $DEST expands
      {u"$DEST$DEST", u"C:\\Dest\\C:\\Dest\\"},
      {u"$DESKTOPx", r.DesktopFolder() + u"x"},
      {u"$NAME $VERSION at $LINK", u"Demo 5.40, 2026-12-01 at https://demo.example/"},
      {u"$TEMP|$STARTMENU|$PROGRAMS",
       temp + u"|" + r.StartMenuFolder() + u"|" + r.ProgramFilesFolder()},
      {u"$dest $Name", u"$dest $Name"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(r.ExpandVariables(c.in), c.out) << platform::Utf16ToUtf8(c.in);
#ifndef _WIN32 // the folder as the emulated machine lays it out
  EXPECT_EQ(r.DesktopFolder(), u"C:\\Users\\Public\\Desktop\\");
#endif
  EXPECT_EQ(r.NativeProgramFilesFolder() + u"",
            zut::IncludeTrailingDelimiter(u"C:\\Program Files"));

  // A value is put in as it is: a folder whose name looks like a variable stays that folder.
  TSetup& odd = Create(u"/AUTO=C:\\$TEMP$NAME\\$DEST");
  EXPECT_EQ(odd.Resources().ExpandVariables(u"$DEST\\$NAME"), u"C:\\$TEMP$NAME\\$DEST\\\\Demo");

  TSetup& nameless =
      Create(u"/AUTO=C:\\Dest", {{u"Install.xml", "<s><product/></s>"}, {u"English.lng", ""}});
  EXPECT_EQ(nameless.Resources().ExpandVariables(u"$DEST"), u"C:\\Dest\\");
  try {
    nameless.Resources().ExpandVariables(u"$NAME");
    ADD_FAILURE();
  } catch (const EInstallerGeneralError& e) {
    EXPECT_EQ(e.Message(), u"TSetupProductInfo.GetName");
  }
}

TEST_F(SetupResourcesTest, ExpandPath) {
  TSetup& s = Create(u"/AUTO=C:\\Dest");
  struct Case {
    std::u16string_view in, out;
  } cases[] = {
      {u"$DEST\\a:b?\\c|d\\", u"C:\\Dest\\ab\\cd\\"},
      {u"\\\\?\\C:\\x\\\"q\"\\y", u"C:\\x\\'q'\\y"},
      {u"$DEST\\ trailing. \\\\file.txt", u"C:\\Dest\\trailing\\file.txt"},
      {u"\\\\server\\share\\a*b", u"\\\\server\\share\\ab"},
      // Components of dots only are dropped, never resolved: ".." cannot leave $DEST.
      {u"$DEST\\..\\x", u"C:\\Dest\\x"},
      {u"C:\\a\\...\\b\\", u"C:\\a\\b\\"},
      {u"$DEST.\\.\\", u"C:\\Dest\\"},
      {u"$DEST\\..", u"C:\\Dest"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s.Resources().ExpandPath(c.in), c.out) << platform::Utf16ToUtf8(c.in);
}

// Background decoding of the product package.

struct CodeRecorder : IInstallerNotify {
  void Notify(int32_t code, intptr_t) override { codes.push_back(code); }
  std::vector<int32_t> codes;
};

TEST_F(SetupResourcesTest, BackgroundProductServesTheSetupFilesAtOnceAndTheRestWhenDecoded) {
  decoding = TProductDecoding::Background;
  TSetup& s = Create(
      u"",
      {{u"Install.xml", DefaultScript()}, {u"English.lng", EnglishLng()}, {u"Both.txt", "setup"}},
      {{u"Both.txt", "product"}, {u"Only.txt", "product only"}});
  // However fast the product decodes, a file of the setup package comes from there.
  EXPECT_EQ(s.Resources().GetStream(u"BOTH.TXT")->View(), "setup");
  EXPECT_EQ(s.Resources().GetStream(u"Only.txt")->View(), "product only");
  EXPECT_TRUE(s.Resources().ProductDecoded());
  EXPECT_TRUE(s.Resources().ProductPackage().Contains(u"Only.txt"));
  EXPECT_EQ(s.Mode(), smInstall);
  EXPECT_THROW(s.Resources().GetStream(u"Missing.png"), EInstallerInstallError);
}

TEST_F(SetupResourcesTest, DamagedBackgroundProductFailsTheRunBeforeAnyAction) {
  const std::vector<File> setupFiles = {{u"Install.xml", DefaultScript()},
                                        {u"English.lng", EnglishLng()}};
  for (bool started : {false, true}) {
    SCOPED_TRACE(started);
    CreateWithProduct(u"/AUTO=C:\\Dest", setupFiles, DamagedProduct());
    auto listener = std::make_shared<CodeRecorder>();
    setup->AddListener(listener);
    // The wizard's files are there meanwhile.
    EXPECT_EQ(setup->Resources().Script().Actions.Count(), 2);
    try {
      setup->Resources().WaitForProduct();
      ADD_FAILURE();
    } catch (const ESetupPackageReadError& e) {
      EXPECT_EQ(e.Message(), u"Package was corrupted");
    }
    if (started) {
      // The worker meets the fault before its first action and reports it as the run's end.
      setup->Start(true);
      EXPECT_EQ(listener->codes, std::vector<int32_t>{snFinished});
    } else {
      ASSERT_TRUE(PumpUntil([&] { return setup->State() == ssFinished; }));
      EXPECT_EQ(listener->codes, std::vector<int32_t>{snSetupFailed});
      setup->Start(true);
      EXPECT_EQ(setup->Thread(), nullptr) << "a failed run never starts";
    }
    // Whatever comes of the posted word later adds nothing.
    platform::Message message;
    while (platform::PeekMessage(message))
      platform::DispatchMessage(message);
    EXPECT_EQ(setup->Errors().Text(), u"Package was corrupted\r\n");
    EXPECT_THROW(setup->Resources().GetStream(u"Player.exe"), ESetupPackageReadError);
  }
}

TEST_F(SetupResourcesTest, BackgroundProductMustNotBeUninstallData) {
  decoding = TProductDecoding::Background;
  TSetup& s = Create(u"", {}, {{u"Uninstall.ini", "[Uninstall]\r\nCount=0\r\n"}});
  EXPECT_EQ(s.Mode(), smInstall);
  try {
    s.Resources().WaitForProduct();
    ADD_FAILURE();
  } catch (const EInstallerGeneralError& e) {
    EXPECT_EQ(e.Message(), u"Setup is malformed");
  }
}

} // namespace
