// The setup program's entry: installer, updater and (as Uninstall.exe) uninstaller in one.
// Decides how the process runs, makes sure it has administrator rights (relaunching itself
// elevated when it has not), creates the setup object and runs it. Every failure, whatever
// its kind, ends in one "Setup" error box. The exit code tells a deployment script the
// outcome: 0 success, 1 failure, 2 cancelled by the user.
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
#include "platform/text.h"
#include "toolkit/controls/form.h"
#include "wizard/setup_language_dialog.h"
#include "wizard/wizard_form.h"

#include <exception>
#include <memory>
#include <new>

namespace {

enum ExitCode : int { ExitSuccess = 0, ExitFailure = 1, ExitCancelled = 2 };

bool IsVistaOrLater() {
  return platform::GetOsVersion().major >= 6;
}

// Relaunch decision. False when this process has handed over to an elevated copy and ends
// with exitCode: the copy's own, or ExitCancelled when the user refused the elevation.
bool EnsureElevation(const std::u16string& commandLineText, int& exitCode) {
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
  uint32_t elevatedExitCode = 0;
  exitCode = RunElevated(commandLineText, elevatedExitCode) ? static_cast<int>(elevatedExitCode)
                                                            : ExitCancelled;
  return false;
}

// Whether this program runs where the uninstaller's copies run: the temporary folder itself
// (as older copies did) or one of the copies' own folders in it.
bool RunsAsUninstallerCopy() {
  const std::u16string exeFolder = zut::IncludeTrailingDelimiter(zut::GetExeFolder());
  const std::u16string temp = zut::IncludeTrailingDelimiter(zut::GetTempFolder());
  if (zut::SameTextLocale(exeFolder, temp))
    return true;
  const std::u16string parent = zut::ExtractFolder(exeFolder.substr(0, exeFolder.size() - 1));
  const std::u16string name = zut::ExtractName(exeFolder.substr(0, exeFolder.size() - 1));
  return zut::SameTextLocale(zut::IncludeTrailingDelimiter(parent), temp) &&
         zut::StartsText(UninstallerFolderPrefix, name);
}

// Uninstall mode: the copy in the temporary folder removes the folder named by PATH; the
// uninstaller started anywhere else first hands over to such a copy. False when it did.
bool PrepareUninstall(TSetup& setup, const std::u16string& commandLineText) {
  std::u16string path;
  if (GetSwitchValue(commandLineText, SwitchPath, path) && zut::DirectoryExists(path)) {
    setup.SetDestPath(path);
    return true;
  }
  // A copy started by hand there would take its own folder for the installation.
  if (RunsAsUninstallerCopy())
    throw EInstallerMysteryError(u"Cannot start the Uninstaller");
  RestartUninstaller(commandLineText);
  return false;
}

void ShowError(std::u16string_view message, platform::WindowHandle owner = 0) {
  platform::MessageBox(owner, message, u"Setup", platform::MbOk | platform::MbIconError);
}

// While it lives, an error raised by what the user does in the wizard (a licence file missing
// from the packages, say) is shown in a box over the wizard, and the wizard goes on.
class TWizardErrorDisplay {
public:
  explicit TWizardErrorDisplay(TWizardForm& wizard) {
    zut::ui::SetApplicationExceptionHandler([&wizard](const std::exception_ptr& error) {
      // The silent exception ends what it interrupted and nothing more.
      try {
        std::rethrow_exception(error);
      } catch (const EAbort&) {
        return;
      } catch (...) {
      }
      ShowError(ExceptionMessage(error), wizard.Window().Handle());
    });
  }
  ~TWizardErrorDisplay() { zut::ui::SetApplicationExceptionHandler({}); }
  TWizardErrorDisplay(const TWizardErrorDisplay&) = delete;
  TWizardErrorDisplay& operator=(const TWizardErrorDisplay&) = delete;
};

// An interactive run: the wizard is the main window, and the run ends when it closes. The
// finish page has shown the run's errors, so they are not boxed again; the wizard's closing
// launches the programs the user left ticked. A wizard that cannot be built (a picture
// missing from the packages) ends the run in the entry's box.
int RunWizard(TSetup& setup) {
  bool failed = false;
  {
    TWizardForm wizard(setup);
    TWizardErrorDisplay errorDisplay(wizard);
    wizard.Show();
    platform::Message message;
    while (!wizard.IsClosed() && platform::GetMessage(message))
      zut::ui::HandleMessage(message);
    failed = setup.HasErrors() || !wizard.IsClosed();
  }
  return failed ? ExitFailure : ExitSuccess;
}

// The run up to its end; the exit code of a run that ends without an exception.
int Run(const std::u16string& commandLineText, std::unique_ptr<TSetup>& setup) {
  if (!ProductInfoClass)
    throw EInstallerGeneralError(u"Setup is malformed");
  int exitCode = ExitSuccess;
  if (!EnsureElevation(commandLineText, exitCode))
    return exitCode;
  if (!platform::IsUserAnAdmin())
    throw EInstallerNoAdminRightsError();
  // A silent run reads both packages before anything else, as it always has; with a window,
  // the product is decoded while the user looks at the first pages.
  const bool silent = HasSwitch(commandLineText, u"AUTO") && HasSwitch(commandLineText, u"SILENT");
  setup = std::make_unique<TSetup>(commandLineText, OpenExecutablePackages,
                                   silent ? TProductDecoding::Now : TProductDecoding::Background);
  // The first start's work is done once the copy runs; the copy reports the removal.
  if (setup->Mode() == smUninstall && !PrepareUninstall(*setup, commandLineText))
    return ExitSuccess;
  // Every interactive run asks for its language first; unattended runs take the preselection.
  TSetupResources::LanguageChooser = ChooseSetupLanguage;
  setup->Resources().InitializeLanguages();
  if (!setup->HasFlag(sfSilent))
    return RunWizard(*setup);
  setup->Start(true);
  if (setup->HasErrors())
    throw EInstallerInstallError(setup->Errors().Text());
  setup->RunFinalActions();
  return ExitSuccess;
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
  int exitCode = ExitFailure;
  // Whatever ends the run, the user is told in the box; a foreign exception must not end the
  // process with no word (a damaged input can exhaust memory before any check sees it).
  try {
    exitCode = Run(commandLineText, setup);
  } catch (...) {
    ShowError(ExceptionMessage(std::current_exception()));
  }
  // A run that the user stopped is no failure of the setup: scripts tell the two apart.
  if (exitCode == ExitFailure && setup && setup->Cancelled())
    exitCode = ExitCancelled;
  setup.reset();
  TSetupSpawnService::Finalize();
  return exitCode;
}
