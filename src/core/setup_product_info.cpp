// The product description's script-based answers.
#include "core/setup_product_info.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/shell.h"
#include "ZUT/Base/strings.h"
#include "core/setup.h"
#include "core/setup_errors.h"
#include "platform/shell_folders.h"

const TSetupProductInfoClass* ProductInfoClass = nullptr;

const TSetupScript& TSetupProductInfo::Script() {
  return SetupInstance->Resources().Script();
}

std::u16string TSetupProductInfo::GetDefaultPath() {
  return SetupInstance->Resources().ProgramFilesFolder() + GetName() + u"\\";
}

std::u16string TSetupProductInfo::GetDefaultPortablePath() {
  return zut::GetSpecialFolder(platform::CsidlDesktop) + GetName() + u"\\";
}

std::u16string TSetupProductInfo::GetHomePage() {
  return Script().GetSetting(u"HomePage");
}

std::u16string TSetupProductInfo::GetName() {
  std::u16string name = Script().GetSetting(u"ProductName");
  if (name.empty())
    throw EInstallerGeneralError(u"TSetupProductInfo.GetName");
  return name;
}

std::u16string TSetupProductInfo::GetPublisher() {
  return Script().GetSetting(u"Publisher");
}

std::u16string TSetupProductInfo::GetVersion() {
  return Script().GetSetting(u"ProductVersion");
}

int32_t TSetupProductInfo::GetVersionId() {
  return zut::StrToIntDef(Script().GetSetting(u"ProductVersionId"), 0);
}

std::u16string TSetupProductInfo::GetVersionText() {
  return GetVersion() + u", " + Script().GetSetting(u"BuildDate");
}

std::u16string TSetupProductInfo::GetInstalledVersionText() {
  return VersionNumberText(GetInstalledVersion());
}

std::u16string TSetupProductInfo::GetVersionNo() {
  return Script().GetSetting(u"ProductVersionNo");
}

std::u16string VersionNumberText(int32_t version) {
  const int32_t minor = (version % 1000) / 10;
  return zut::IntToStr(version / 1000) + u"." + (minor >= 0 && minor <= 9 ? u"0" : u"") +
         zut::IntToStr(minor);
}
