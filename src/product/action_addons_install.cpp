// Starting the add-ons installer.
#include "product/action_addons_install.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/format.h"
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/shell_actions.h"
#include "ZUT/Base/strings.h"
#include "core/setup.h"
#include "core/summary_builder.h"

bool TSetupActionAddonsInstall::Applies() {
  return !SetupInstance->HasFlag(sfAuto) && !SetupInstance->HasFlag(sfSilent) &&
         zut::SameTextLocale(Resources().LangName(), u"Russian");
}

bool TSetupActionAddonsInstall::GetAddonsViewer() {
  return Settings().ReadBool(u"Common", u"AddonsViewer", false);
}

bool TSetupActionAddonsInstall::GetAddonsExtensions() {
  return Settings().ReadBool(u"Common", u"AddonsExtensions", false);
}

bool TSetupActionAddonsInstall::GetAddonsShortcuts() {
  return Settings().ReadBool(u"Common", u"AddonsShortcuts", false);
}

void TSetupActionAddonsInstall::Execute() {
  const bool viewer = GetAddonsViewer(), extensions = GetAddonsExtensions(),
             shortcuts = GetAddonsShortcuts();
  if (!viewer && !extensions && !shortcuts)
    return;
  const std::unique_ptr<TZUTStringList> addons = Resources().LoadStrings(u"addons.ini");
  const std::u16string name = addons->Values(u"P4");

  // "P1" stands for the extensions being declined; each argument keeps its blank.
  std::u16string arguments;
  if (!extensions)
    arguments += addons->Values(u"P1") + u" ";
  if (viewer)
    arguments += addons->Values(u"P2") + u" ";
  if (shortcuts)
    arguments += addons->Values(u"P3") + u" ";
  // Formatted before anything is written, so that a bad text leaves no file behind.
  const std::u16string parameters = zut::Format(addons->Values(u"CL"), {arguments});

  // Only the name part goes into the temporary folder: a name with folders in it would
  // otherwise point outside it, or into a folder that does not exist.
  const std::u16string installer =
      zut::ExpandLongPath(zut::GetTempFolder() + zut::ExtractName(name));
  Resources().GetStream(name)->SaveToFile(installer);
  // The installer runs on its own; the setup neither waits for it nor depends on it starting.
  zut::ShellOpen(installer, parameters);
}

void TSetupActionAddonsInstall::BuildSummary(TSetupSummaryBuilder& builder) {
  builder.AddHeading(u"PageAddons", u"Title");
  if (GetAddonsViewer())
    builder.AddLine(u"PageAddons", u"CB1");
  if (GetAddonsExtensions())
    builder.AddLine(u"PageAddons", u"CB2");
  if (GetAddonsShortcuts())
    builder.AddLine(u"PageAddons", u"CB3");
}
