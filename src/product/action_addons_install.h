// The optional add-ons installer that the setup package carries: saved to the temporary
// folder and started with the add-on choices of the user, before the product's files are
// extracted. Offered only in interactive runs in Russian.
#pragma once

#include "core/setup_action.h"
#include "core/setup_product_info.h"

#include <string>

class TSetupActionAddonsInstall : public TSetupAction {
public:
  // Saves the installer named by "P4" of "addons.ini" to the temporary folder and opens it
  // with the parameters of "CL"; does nothing when no add-on is chosen. A missing file raises
  // EInstallerInstallError, a file that cannot be saved the system error, a bad "CL" the
  // format error; whether the installer starts is not checked.
  void Execute() override;
  void BuildSummary(TSetupSummaryBuilder& builder) override;

  // Whether a run has the add-ons page and this action: neither sfAuto nor sfSilent, and the
  // chosen language file is "Russian" (any letter case).
  static bool Applies();

  static bool GetAddonsViewer();
  static bool GetAddonsExtensions();
  static bool GetAddonsShortcuts();
};

inline const TSetupActionClass SetupActionAddonsInstallClass{
    u"TSetupActionAddonsInstall", NewSetupAction<TSetupActionAddonsInstall>};
