// The library's language file: an INI document of language strings whose values turn "\n"
// into line breaks, which sets the library's default code page from the file it loads and
// tells listeners about a language change; plus the library-wide language file that the
// controls consult and the helpers that read language files.
//
// Not synchronised: the library-wide file is created, loaded and read on the main thread.
#pragma once

#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/streams.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Told around a language change, in this order: changing, changed, complete.
class IZUTLanguageListener {
public:
  virtual ~IZUTLanguageListener() = default;
  virtual void LanguageChanging() = 0;
  virtual void LanguageChanged() = 0;
  virtual void LanguageChangeComplete() = 0;
};

class TZUTLocalization : public TZUTIniFile {
public:
  TZUTLocalization() = default;

  using TZUTIniFile::ReadString;
  // The value with every backslash followed by "n" replaced by CR LF.
  std::optional<std::u16string> ReadString(std::u16string_view section,
                                           std::u16string_view key) const override;
  // A relative name, with or without folders, is taken below the language folder; a full
  // path as it is.
  void LoadFromFile(std::u16string_view fileName) override;
  // Loads, sets the default code page from "File"/"ANSICP" (0, the default, is the system's
  // ANSI code page), then runs LangChanged.
  void LoadFromStream(TStream& stream) override;

  // Fills keys this file lacks from the language folder's "English.lng" (unless this file is
  // English or Russian, which are complete by construction), then tells the listeners.
  virtual void LangChanged();

  // Listeners are not owned; they remove themselves before they go.
  void AddListener(IZUTLanguageListener* listener);
  void RemoveListener(IZUTLanguageListener* listener);

private:
  std::vector<IZUTLanguageListener*> listeners_;
};

// The backslash-n convention of language files: every "\n" becomes CR LF.
std::u16string ExpandLineBreaks(std::u16string_view text);

// What a language file says about itself in its section "File".
struct TZUTLangInfo {
  std::u16string Name;
  std::u16string Author;
  int32_t LangId = 0;
  int32_t VersionId = 0;
  // The icon's bytes (an ICO stream); empty when missing or not valid hexadecimal.
  TMemoryStream Icon;
};

void LangGetInfo(const TZUTIniFile& languageFile, TZUTLangInfo& info);

namespace zut {

// The running executable's folder + "Langs\".
std::u16string LanguageFolder();

// The class the library-wide language file is made of: TZUTLocalization unless a program
// sets its own before the first use of LangFile.
using TZUTLocalizationClass = std::unique_ptr<TZUTLocalization> (*)();
extern TZUTLocalizationClass LocalizationClass;

// The library-wide language file, created empty on first use.
TZUTLocalization& LangFile();
std::u16string LangGetString(std::u16string_view section, std::u16string_view key,
                             std::u16string_view defaultValue);
// Item i's text from key "i[" + i + "]" of the section; items without a key keep their text.
void LangLocalizeItems(std::u16string_view section, std::vector<std::u16string>& items);
// An edit control's button i's caption from key "b[" + i + "]" of the control's section; buttons
// without a key keep their caption.
void LangLocalizeButtons(std::u16string_view section, std::vector<std::u16string>& captions);

} // namespace zut
