// The KOVA product description.
#include "product/product_info_kova.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/os_version.h"
#include "ZUT/Base/window_search.h"
#include "core/action_extract.h"
#include "core/setup.h"
#include "core/setup_app_repo.h"
#include "core/uninstall_record.h"
#include "platform/process.h"
#include "product/action_addons_install.h"
#include "product/action_close_applications.h"
#include "product/action_config.h"
#include "product/action_integrate.h"
#include "product/action_prepare.h"
#include "product/action_shortcuts.h"
#include "product/action_uninstall.h"
#include "product/product_pages.h"
#include "product/setup_page_addons.h"
#include "wizard/setup_pages.h"

const TSetupProductInfoClass ProductInfoKOVAClass = {
    u"TProductInfoKOVA", [] { return std::unique_ptr<TSetupProductInfo>(new TProductInfoKOVA); }};

namespace {
// The product unit's registration; the program refers to ProductInfoKOVAClass so that this
// unit is linked in.
const bool registered = (ProductInfoClass = &ProductInfoKOVAClass, true);
} // namespace

bool TProductInfoKOVA::FindInstallation(std::u16string& folder) {
  for (std::u16string_view name : {u"KOVA", u"KOVA3"}) {
    if (TSetupAppRepo::Find(name, folder))
      return true;
  }
  // The running player shows where it lives.
  const platform::WindowHandle player = zut::FindWindowByClass(u"DURAVAvazOzod");
  uint32_t processId = 0;
  std::u16string image;
  if (player && platform::GetWindowThreadProcessId(player, &processId) &&
      platform::QueryProcessImageName(processId, image)) {
    folder = zut::ExtractFolder(image);
    return true;
  }
  return false;
}

std::u16string TProductInfoKOVA::GetDefaultPath() {
  std::u16string folder;
  if (FindInstallation(folder))
    return folder;
  return TSetupProductInfo::GetDefaultPath();
}

bool TProductInfoKOVA::CanUpdate() {
  const int32_t version = GetInstalledVersion();
  return version >= 3500 && version < 5400;
}

bool TProductInfoKOVA::IsInstalledPortable() {
  return !InstalledConfig.ReadBool(u"System", u"UserMode", true);
}

int32_t TProductInfoKOVA::GetInstalledVersion() {
  return InstalledConfig.ReadInteger(u"System", u"Version", 0);
}

std::u16string TProductInfoKOVA::FindConfigFile(std::u16string_view folder) {
  // Without a folder the names would be taken from the current folder.
  if (folder.empty())
    return {};
  for (std::u16string_view name : {u"KOVA.ini", u"KOVA3.ini"}) {
    std::u16string fileName = std::u16string(folder) + std::u16string(name);
    if (zut::FileExists(fileName))
      return fileName;
  }
  return {};
}

bool TProductInfoKOVA::HoldsInstalledCopy(std::u16string_view folder) {
  if (folder.empty())
    return false;
  return !FindConfigFile(folder).empty() ||
         zut::FileExists(std::u16string(folder) + zut::ChangeExt(UninstallExeName, u".dat"));
}

bool TProductInfoKOVA::ReplacesOldIntegration() {
  const TSetup& setup = *SetupInstance;
  return !setup.HasFlag(sfPortable) &&
         (!setup.HasFlag(sfUpdate) || SetupInstance->ProductInfo().GetInstalledVersion() < 4000);
}

void TProductInfoKOVA::LoadInstalledInfo() {
  const std::u16string fileName = FindConfigFile(SetupInstance->DestPath());
  InstalledConfig.Clear();
  if (!fileName.empty())
    InstalledConfig.LoadFromFile(fileName);
  SetupInstance->Settings().WriteSectionText(u"Integration",
                                             InstalledConfig.ReadSectionText(u"Integration"));
}

void TProductInfoKOVA::PopulateActions(const TSetupActionClassProc& proc) {
  // The run's actions in execution order.
  proc(SetupActionCloseApplicationsClass);
  if (SetupInstance->Mode() == smInstall) {
    proc(SetupActionPrepareClass);
    if (TSetupActionAddonsInstall::Applies())
      proc(SetupActionAddonsInstallClass);
    proc(SetupActionExtractClass);
    proc(SetupActionConfigClass);
    // An update keeps the integration and the shortcuts the user has, unless it took the old
    // copy's away (versions before 4.00): then they are made anew, as for a fresh install.
    if (!SetupInstance->HasFlag(sfUpdate) || ReplacesOldIntegration()) {
      if (!SetupInstance->HasFlag(sfPortable))
        proc(SetupActionIntegrateClass);
      proc(SetupActionShortcutsClass);
    }
    if (zut::IsWin10OrLater())
      proc(SetupActionUpdateShellCacheClass);
    return;
  }
  proc(SetupActionUninstallIntegrationClass);
  proc(SetupActionUninstallFilesClass);
}

namespace {
template <class Page> std::unique_ptr<TSetupPage> CreatePage() {
  return std::make_unique<Page>();
}
} // namespace

void TProductInfoKOVA::PopulatePages(const TSetupPageClassProc& proc) {
  if (SetupInstance->Mode() != smInstall) {
    proc({u"TSetupPageUninstallParams", CreatePage<TSetupPageUninstallParams>});
    return;
  }
  proc({u"TSetupPageWelcome", CreatePage<TSetupPageWelcome>});
  proc({u"TSetupPageLicense", CreatePage<TSetupPageLicense>});
  proc({u"TSetupPageSetup", CreatePage<TSetupPageSetup>});
  if (TSetupActionAddonsInstall::Applies())
    proc({u"TSetupPageAddons", CreatePage<TSetupPageAddons>});
  proc({u"TSetupPageIntegration", CreatePage<TSetupPageIntegration>});
  proc({u"TSetupPageReadyToInstall", CreatePage<TSetupPageReadyToInstall>});
}
