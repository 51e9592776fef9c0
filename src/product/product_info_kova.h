// The KOVA player's product description: where an existing installation lives, what the
// installed copy's configuration says (version, portable or not, integration choices), and
// the action and page classes of its runs. Registers itself as ProductInfoClass.
#pragma once

#include "ZUT/Base/ini_file.h"
#include "core/setup_product_info.h"

class TProductInfoKOVA : public TSetupProductInfo {
public:
  TProductInfoKOVA() = default;

  // A registered installation ("KOVA", then "KOVA3"), else the folder of the running
  // player, else the Program Files folder + "KOVA\".
  std::u16string GetDefaultPath() override;
  // The folder of an installed copy found by its registration ("KOVA", then "KOVA3") or by
  // the running player's window; false when neither shows one.
  static bool FindInstallation(std::u16string& folder);
  // The installed copy's configuration file in folder (with "\"): "KOVA.ini", else the name
  // of version 3, "KOVA3.ini"; empty when neither exists.
  static std::u16string FindConfigFile(std::u16string_view folder);
  // Whether folder (with "\") holds an installed copy of the product: its configuration file
  // or its uninstall data. Only such a copy is archived and cleared away by an install; the
  // files of any other folder are not the product's to move or delete.
  static bool HoldsInstalledCopy(std::u16string_view folder);
  // Whether the install takes the old copy's shell menu, uninstall registration and shortcuts
  // away: a fresh install, or an update of a version before 4.00, outside portable mode. Such
  // a run has to integrate and create shortcuts anew, as a fresh install does.
  static bool ReplacesOldIntegration();
  // Versions 3.50 up to, not including, 5.40.
  bool CanUpdate() override;
  bool IsInstalledPortable() override;
  int32_t GetInstalledVersion() override;
  // Loads the destination's "KOVA.ini" (else "KOVA3.ini") and copies its "Integration"
  // section into the setup's settings.
  void LoadInstalledInfo() override;
  void PopulateActions(const TSetupActionClassProc& proc) override;
  void PopulatePages(const TSetupPageClassProc& proc) override;

  // The installed copy's configuration; empty when there is none.
  TZUTIniFile InstalledConfig;
};

extern const TSetupProductInfoClass ProductInfoKOVAClass;
