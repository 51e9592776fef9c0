// A setup of the KOVA product for the product's tests: its description class, a script with
// the version being installed, English strings, and helpers that lay out what an older
// version left on the emulated machine.
#pragma once

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/streams.h"
#include "core/setup_fixture.h"
#include "platform/text.h"
#include "product/product_info_kova.h"

#include <string>
#include <string_view>

namespace kova_test {

using namespace setup_test;

// The version being installed: 5.03 (5030).
inline std::string KovaScript() {
  return R"(<setup-script><product><Settings>
    <s name="ProductName" value="KOVA"/><s name="ProductVersion" value="5.03"/>
    <s name="ProductVersionId" value="5030"/><s name="ProductVersionNo" value="5.3.0"/>
  </Settings></product></setup-script>)";
}

inline std::string KovaLanguage() {
  return "[File]\r\nName=English\r\nLangId=1033\r\nFamily=EN\r\n"
         "[Common]\r\nA6=Writing the configuration\r\n";
}

// Writes bytes to a Windows path of the machine, creating its folders.
inline void WriteFile(std::u16string_view path, std::string_view bytes = "data") {
  ASSERT_TRUE(zut::ForceFileDirectories(path)) << platform::Utf16ToUtf8(path);
  TFileStream file(path, fmCreate);
  file.Write(bytes.data(), bytes.size());
}

// An INI file as the player writes it (UTF-16LE).
inline void WriteIni(std::u16string_view path, std::u16string_view text) {
  ASSERT_TRUE(zut::ForceFileDirectories(path)) << platform::Utf16ToUtf8(path);
  TZUTIniFile file;
  file.LoadFromText(text);
  ASSERT_TRUE(file.SaveToFile(path, TZUTTextEncoding::Utf16LE()));
}

class KovaFixture : public SetupFixture {
protected:
  void SetUp() override {
    SetupFixture::SetUp();
    ProductInfoClass = &ProductInfoKOVAClass;
  }

  // A setup of the product; the installed copy in the destination is read as the command
  // line sets it.
  TSetup& CreateKova(std::u16string_view commandLine) {
    TSetup& s =
        Create(commandLine, {{u"Install.xml", KovaScript()}, {u"English.lng", KovaLanguage()}});
    s.Resources().InitializeLanguages();
    return s;
  }
  TProductInfoKOVA& Kova() { return static_cast<TProductInfoKOVA&>(setup->ProductInfo()); }

  // An installed copy of version in folder (with "\"): its configuration file, named as that
  // version named it.
  static void Install(std::u16string_view folder, int32_t version, bool portable = false) {
    WriteIni(std::u16string(folder) + (version < 4000 ? u"KOVA3.ini" : u"KOVA.ini"),
             u"[System]\r\nUserMode=" + std::u16string(portable ? u"0" : u"1") + u"\r\nVersion=" +
                 zut::IntToStr(version) + u"\r\n");
  }
};

} // namespace kova_test
