// The install step that writes the installed configuration "KOVA.ini" into the destination:
// per-user or portable, the language to start with, the version, the integration choices.
#pragma once

#include "core/setup_action.h"
#include "core/setup_product_info.h"

class TSetupActionConfig : public TSetupAction {
public:
  // Keeps the file's other sections; replaces "Integration" by the run's settings and
  // "System" as a whole. A file that cannot be saved raises EOSError.
  void Execute() override;
};

inline const TSetupActionClass SetupActionConfigClass{u"TSetupActionConfig",
                                                      NewSetupAction<TSetupActionConfig>};
