// Creating the script's shortcuts.
#include "product/action_shortcuts.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/os_version.h"
#include "ZUT/Base/shell_actions.h"
#include "ZUT/Base/strings.h"
#include "core/setup.h"
#include "core/setup_script.h"
#include "core/summary_builder.h"
#include "platform/windows_path.h"

namespace {

bool IsFullPath(std::u16string_view path) {
  const platform::PathRoot root = platform::ClassifyPath(path);
  return root == platform::PathRoot::Drive || root == platform::PathRoot::Unc;
}

} // namespace

bool TSetupActionShortcuts::GetShortcutDesktop() {
  return Settings().ReadBool(u"Integration", u"ShortcutDesktop",
                             !SetupInstance->HasFlag(sfPortable));
}

bool TSetupActionShortcuts::GetShortcutStartMenu() {
  return Settings().ReadBool(u"Integration", u"ShortcutStartMenu",
                             !SetupInstance->HasFlag(sfPortable));
}

void TSetupActionShortcuts::Execute() {
  SetStatus(GetCommonString(u"A2"));
  Locations.Clear();
  if (GetShortcutDesktop())
    Locations.Add(u"$DESKTOP");
  if (GetShortcutStartMenu())
    Locations.Add(u"$STARTMENU");
  const TSetupScriptGroup& shortcuts = Script().Shortcuts;
  const int64_t count = shortcuts.Count();
  for (int64_t i = 0; i < count; ++i) {
    CreateShortcut(shortcuts.Items(static_cast<int>(i)));
    // Rounded to the nearest percent; skipped entries count as done.
    SetProgress(static_cast<int32_t>(((i + 1) * 200 + count) / (2 * count)));
  }
}

bool TSetupActionShortcuts::IsLocationEnabled(std::u16string_view fileName) const {
  const std::u16string upper = zut::UpperCase(fileName);
  for (int i = 0; i < Locations.Count(); ++i) {
    if (upper.find(Locations[i]) != std::u16string::npos)
      return true;
  }
  return false;
}

void TSetupActionShortcuts::CreateShortcut(const TSetupScriptFile& entry) {
  if (!IsLocationEnabled(entry.FileName))
    return;
  const std::u16string displayName = entry.DisplayName();
  // From Windows 8 on the Start screen shows every shortcut as an app tile: only programs get
  // one there.
  if (zut::IsWin8OrLater() && !zut::IsExtInMaskList(u"*.exe;", zut::ExtractExt(displayName)))
    return;
  const std::u16string link = Resources().ExpandPath(entry.FileName);
  const std::u16string target = Resources().ExpandPath(displayName);
  // Variables are replaced only in their upper-case spelling: a lower-case one stays text and
  // would leave the link in whatever folder the setup was started from.
  if (!IsFullPath(link) || !IsFullPath(target))
    return;
  if (!zut::ForceFileDirectories(link))
    return;
  UpdateLink(link, target);
}

void TSetupActionShortcuts::UpdateLink(std::u16string_view link, std::u16string_view target) {
  if (zut::FileExists(link) && zut::GetLinkTarget(link) == target)
    return;
  // A shortcut is a convenience: one that cannot be written (target missing, folder read-only)
  // does not stop the install, so the result is not checked.
  zut::CreateLink(link, target);
}

void TSetupActionShortcuts::BuildSummary(TSetupSummaryBuilder& builder) {
  builder.AddHeading(u"PageIntegration", u"LB1");
  if (GetShortcutDesktop())
    builder.AddLine(u"PageIntegration", u"CB1");
  if (GetShortcutStartMenu())
    builder.AddLine(u"PageIntegration", u"CB2");
}
