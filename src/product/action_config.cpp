// The installed configuration file.
#include "product/action_config.h"

#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/ini_file.h"
#include "core/setup.h"

void TSetupActionConfig::Execute() {
  SetStatus(GetCommonString(u"A6"));
  const std::u16string fileName = SetupInstance->DestPath() + u"KOVA.ini";
  TZUTIniFile config(fileName);
  config.WriteSectionText(u"Integration", Settings().ReadSectionText(u"Integration"));
  // Keys an older version kept in "System" mean nothing to the version being installed.
  config.EraseSection(u"System");
  config.WriteBool(u"System", u"UserMode", !SetupInstance->HasFlag(sfPortable));
  config.WriteString(u"System", u"DefaultLang", Resources().LangName() + u".lng");
  config.WriteInteger(u"System", u"Version", ProductInfo().GetVersionId());
  if (!config.UpdateFile())
    throw EOSError(config.LastFileError(), u"\r\n" + fileName);
}
