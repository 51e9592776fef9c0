// The setup program's entry: installer, updater and (as Uninstall.exe) uninstaller in one.
// Decides how the process runs, makes sure it has administrator rights (relaunching itself
// elevated when it has not), creates the setup object and runs it. Every failure ends in one
// "Setup" error box; the exit code is 0 in every outcome, as callers of a setup expect only
// the box to tell.
#include "ZUT/Base/command_line.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/strings.h"
#include "core/setup.h"
#include "core/setup_errors.h"
#include "core/setup_relaunch.h"
#include "core/setup_spawn_service.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/system.h"

#include <memory>

namespace {

// The text of the box for a run that needs the wizard, which this build does not have.
constexpr std::u16string_view NoWizardMessage =
    u"The wizard window is not available in this build.";

bool IsVistaOrLater() {
  return platform::GetOsVersion().major >= 6;
}

// Relaunch decision. False when this process has handed over to an elevated copy and ends.
bool EnsureElevation(const std::u16string& commandLineText) {
  if (!IsVistaOrLater())
    return true;
  std::u16string parent;
  if (GetSwitchValue(commandLineText, SwitchSkipUac, parent)) {
    // The handle came as a signed decimal; anything else counts as 0 and makes this process
    // its own server.
    TSetupSpawnService::Initialize(
        static_cast<uintptr_t>(static_cast<intptr_t>(zut::StrToIntDef(parent, 0))));
    return true;
  }
  if (platform::IsUserAnAdmin())
    return true;
  RunElevated(commandLineText);
  return false;
}

// Uninstall mode: the copy in the temporary folder removes the folder named by PATH; the
// uninstaller started anywhere else first hands over to such a copy. False when it did.
bool PrepareUninstall(TSetup& setup, const std::u16string& commandLineText) {
  std::u16string path;
  if (GetSwitchValue(commandLineText, SwitchPath, path) && zut::DirectoryExists(path)) {
    setup.SetDestPath(path);
    return true;
  }
  if (zut::SameTextLocale(zut::IncludeTrailingDelimiter(zut::GetExeFolder()),
                          zut::IncludeTrailingDelimiter(zut::GetTempFolder())))
    throw EInstallerMysteryError(u"Cannot start the Uninstaller");
  RestartUninstaller(commandLineText);
  return false;
}

void Run(const std::u16string& commandLineText, std::unique_ptr<TSetup>& setup) {
  if (!ProductInfoClass)
    throw EInstallerGeneralError(u"Setup is malformed");
  if (!EnsureElevation(commandLineText))
    return;
  if (!platform::IsUserAnAdmin())
    throw EInstallerNoAdminRightsError();
  setup = std::make_unique<TSetup>(commandLineText);
  if (setup->Mode() == smUninstall && !PrepareUninstall(*setup, commandLineText))
    return;
  setup->Resources().InitializeLanguages();
  if (!setup->HasFlag(sfSilent))
    throw EInstallerGeneralError(std::u16string(NoWizardMessage));
  setup->Start(true);
  if (setup->HasErrors())
    throw EInstallerInstallError(setup->Errors().Text());
  setup->RunFinalActions();
}

} // namespace

// Windows starts the program at its Unicode entry; the command line is read from the system
// either way, so the arguments are not taken here.
#ifdef _WIN32
int wmain() {
#else
int main() {
#endif
  const std::u16string commandLineText = GetCommandLineRest(platform::GetCommandLine());
  // The setup object lives to the end of the run, error box included: the worker's
  // notifications and the spawn service may still refer to it. It is freed here, before the
  // program's static objects go, which its window and worker use.
  std::unique_ptr<TSetup> setup;
  try {
    Run(commandLineText, setup);
  } catch (const Exception& e) {
    platform::MessageBox(0, e.Message(), u"Setup", platform::MbOk | platform::MbIconError);
  }
  setup.reset();
  TSetupSpawnService::Finalize();
  return 0;
}
