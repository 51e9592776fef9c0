// Shell integration of the installed player. The setup writes no shell registrations itself:
// the product's own integration program "Elevator.exe" does, told by switches which of the
// user's integration choices to carry out. Afterwards the shell is told that associations
// changed.
#pragma once

#include "core/setup_action.h"
#include "core/setup_product_info.h"

#include <string>

class TSetupActionIntegrate : public TSetupAction {
public:
  // Starts DestPath + "Elevator.exe" with Switches() and waits for its end. Nothing happens
  // without the program or without a switch; its failures and exit code are not reported.
  void Execute() override;
  void BuildSummary(TSetupSummaryBuilder& builder) override;

  // The switch texts for the choices in "Integration" of the settings, each with its leading
  // blank, in the program's order; empty when nothing is chosen.
  static std::u16string Switches();

  static bool GetIntegrateToWindows();
  static bool GetRegisterContextMenu();
  static bool GetAssociateWithFiles();
};

// Tells the shell that file associations changed, so that the new icons and handlers show.
class TSetupActionUpdateShellCache : public TSetupAction {
public:
  void Execute() override;
};

inline const TSetupActionClass SetupActionIntegrateClass{u"TSetupActionIntegrate",
                                                         NewSetupAction<TSetupActionIntegrate>};
inline const TSetupActionClass SetupActionUpdateShellCacheClass{
    u"TSetupActionUpdateShellCache", NewSetupAction<TSetupActionUpdateShellCache>};
