// Integration through the product's integration program, and the shell's association cache.
#include "product/action_integrate.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/os_version.h"
#include "ZUT/Base/process_helper.h"
#include "ZUT/Base/shell_actions.h"
#include "core/setup.h"
#include "core/summary_builder.h"

bool TSetupActionIntegrate::GetIntegrateToWindows() {
  return Settings().ReadBool(u"Integration", u"IntegrateToWindows", true);
}

bool TSetupActionIntegrate::GetRegisterContextMenu() {
  return Settings().ReadBool(u"Integration", u"RegisterContextMenu", true);
}

bool TSetupActionIntegrate::GetAssociateWithFiles() {
  return Settings().ReadBool(u"Integration", u"AssociateWithFiles", true);
}

std::u16string TSetupActionIntegrate::Switches() {
  std::u16string switches;
  if (GetIntegrateToWindows())
    switches += u" /REG=L1 /REG=D1 /REG=R1";
  if (GetRegisterContextMenu())
    switches += u" /REG=M1";
  if (GetAssociateWithFiles()) {
    switches += u" /REG=R2";
    // From Windows 8 on, the user confirms default handlers in the system's own dialog, which
    // an unattended run must not show.
    if (zut::IsWin8OrLater() && !SetupInstance->HasFlag(sfAuto))
      switches += u" /REG_UI";
  }
  return switches;
}

void TSetupActionIntegrate::Execute() {
  const std::u16string program = SetupInstance->DestPath() + u"Elevator.exe";
  if (!zut::FileExists(program))
    return;
  const std::u16string switches = Switches();
  if (switches.empty())
    return;
  // The path goes unquoted, directly followed by the switches, as the program expects it.
  // Whether it starts, and how it ends, does not stop the setup: the player is installed
  // either way and its integration can be repeated from the player itself.
  TProcessHelper::Execute(program + switches,
                          TProcessHelper::pfWait | TProcessHelper::pfShowWindow);
}

void TSetupActionIntegrate::BuildSummary(TSetupSummaryBuilder& builder) {
  builder.AddHeading(u"PageIntegration", u"LB2");
  if (GetIntegrateToWindows())
    builder.AddLine(u"PageIntegration", u"CB4");
  if (GetRegisterContextMenu())
    builder.AddLine(u"PageIntegration", u"CB5");
  if (GetAssociateWithFiles())
    builder.AddLine(u"PageIntegration", u"CB3");
}

void TSetupActionUpdateShellCache::Execute() {
  zut::NotifyAssocChanged();
}
