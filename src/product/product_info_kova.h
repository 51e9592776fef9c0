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
