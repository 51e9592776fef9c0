// The shortcuts that the setup script lists, on the desktop and in the Start menu, as far as
// the user chose those locations.
#pragma once

#include "ZUT/Base/string_list.h"
#include "core/setup_action.h"
#include "core/setup_product_info.h"

#include <string>
#include <string_view>

class TSetupActionShortcuts : public TSetupAction {
public:
  TSetupActionShortcuts() = default;

  // Creates or updates the link of every enabled script entry; progress per entry.
  void Execute() override;
  void BuildSummary(TSetupSummaryBuilder& builder) override;

  // The "Integration" choices; without a stored choice, true unless the install is portable.
  static bool GetShortcutDesktop();
  static bool GetShortcutStartMenu();

  // The location variables enabled for this run ("$DESKTOP", "$STARTMENU"), filled by
  // Execute.
  TZUTStringList Locations;

private:
  void CreateShortcut(const TSetupScriptFile& entry);
  // Whether the unexpanded file name uses an enabled location variable, in any letter case.
  bool IsLocationEnabled(std::u16string_view fileName) const;
  // Leaves a link that already points to target alone; otherwise (re)creates it.
  static void UpdateLink(std::u16string_view link, std::u16string_view target);
};

inline const TSetupActionClass SetupActionShortcutsClass{u"TSetupActionShortcuts",
                                                         NewSetupAction<TSetupActionShortcuts>};
