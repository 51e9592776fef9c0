// Language files of the foundation library.
#include "ZUT/Base/localization.h"

#include "ZUT/Base/code_page.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/strings.h"
#include "platform/windows_path.h"

#include <algorithm>

std::u16string ExpandLineBreaks(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
      result += u"\r\n";
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::optional<std::u16string> TZUTLocalization::ReadString(std::u16string_view section,
                                                           std::u16string_view key) const {
  std::optional<std::u16string> value = TZUTIniFile::ReadString(section, key);
  if (value)
    *value = ExpandLineBreaks(*value);
  return value;
}

void TZUTLocalization::LoadFromFile(std::u16string_view fileName) {
  // Relative names, "German.lng" as well as "Old\German.lng", name files of the language
  // folder, never of whatever the current folder is.
  if (platform::ClassifyPath(fileName) == platform::PathRoot::Relative)
    TZUTIniFile::LoadFromFile(zut::LanguageFolder() + std::u16string(fileName));
  else
    TZUTIniFile::LoadFromFile(fileName);
}

void TZUTLocalization::LoadFromStream(TStream& stream) {
  TZUTIniFile::LoadFromStream(stream);
  // A code page this platform cannot convert is refused and the current one stays, which is
  // the documented fallback for undecodable language files.
  zut::SetDefaultCodePage(static_cast<unsigned>(ReadInteger(u"File", u"ANSICP", 0)));
  LangChanged();
}

void TZUTLocalization::LangChanged() {
  const std::u16string name = zut::ExtractName(FileName());
  if (!zut::SameTextLocale(name, u"English.lng") && !zut::SameTextLocale(name, u"Russian.lng")) {
    // The English file only fills gaps: without it the keys simply stay missing and their
    // readers take their defaults.
    MergeFile(zut::LanguageFolder() + u"English.lng", false);
  }
  // Copies: a listener may remove itself while it is told.
  const std::vector<IZUTLanguageListener*> listeners = listeners_;
  for (IZUTLanguageListener* listener : listeners)
    listener->LanguageChanging();
  for (IZUTLanguageListener* listener : listeners)
    listener->LanguageChanged();
  for (IZUTLanguageListener* listener : listeners)
    listener->LanguageChangeComplete();
}

void TZUTLocalization::AddListener(IZUTLanguageListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void TZUTLocalization::RemoveListener(IZUTLanguageListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void LangGetInfo(const TZUTIniFile& languageFile, TZUTLangInfo& info) {
  info.Name = languageFile.ReadString(u"File", u"Name", u"");
  info.Author = languageFile.ReadString(u"File", u"Author", u"");
  info.LangId = languageFile.ReadInteger(u"File", u"LangId", 0);
  info.VersionId = languageFile.ReadInteger(u"File", u"VersionId", 0);
  info.Icon.Clear();
  languageFile.ReadStream(u"File", u"Icon", info.Icon);
}

namespace zut {

std::u16string LanguageFolder() {
  return GetExeFolder() + u"Langs\\";
}

TZUTLocalizationClass LocalizationClass = [] { return std::make_unique<TZUTLocalization>(); };

namespace {
std::unique_ptr<TZUTLocalization>& LangFileInstance() {
  static std::unique_ptr<TZUTLocalization> instance;
  return instance;
}
} // namespace

TZUTLocalization& LangFile() {
  std::unique_ptr<TZUTLocalization>& instance = LangFileInstance();
  if (!instance)
    instance = LocalizationClass();
  return *instance;
}

std::u16string LangGetString(std::u16string_view section, std::u16string_view key,
                             std::u16string_view defaultValue) {
  return LangFile().ReadString(section, key, defaultValue);
}

void LangLocalizeItems(std::u16string_view section, std::vector<std::u16string>& items) {
  for (size_t i = 0; i < items.size(); ++i)
    items[i] = LangGetString(section, u"i[" + IntToStr(static_cast<int64_t>(i)) + u"]", items[i]);
}

void LangLocalizeButtons(std::u16string_view section, std::vector<std::u16string>& captions) {
  for (size_t i = 0; i < captions.size(); ++i)
    captions[i] =
        LangGetString(section, u"b[" + IntToStr(static_cast<int64_t>(i)) + u"]", captions[i]);
}

} // namespace zut
