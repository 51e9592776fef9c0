// The install step that copies every component of the setup script to its target, then
// leaves the uninstaller, its data and the product's registration behind.
#pragma once

#include "core/setup_action.h"
#include "core/setup_product_info.h"

#include <vector>

class TSetupActionExtract : public TSetupAction {
public:
  void Execute() override;

  // The script's components for the current language family: those without a family and
  // those of that family, in script order.
  static std::vector<const TSetupScriptFile*> FilteredComponents();
};

inline const TSetupActionClass SetupActionExtractClass{u"TSetupActionExtract",
                                                       NewSetupAction<TSetupActionExtract>};
