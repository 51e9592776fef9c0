// The elevated relaunch, the uninstaller's restart from the temporary folder, execute and wait.
#include "core/setup_relaunch.h"

#include "ZUT/Base/command_line.h"
#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/process_helper.h"
#include "core/setup_file_operations.h"
#include "core/setup_spawn_service.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/messaging.h"
#include "platform/shell.h"

namespace {

using namespace platform;

// The elevated copy sends its spawn requests to this thread while it runs, so the wait keeps
// delivering them; slices keep the loop responsive to synchronised calls as well.
void WaitDelivering(Process& process) {
  Waitable* objects[] = {&process};
  for (;;) {
    uint32_t result = MsgWaitForObjects(objects, 100);
    if (result == WaitObject0)
      return;
    if (result == WaitFailed)
      RaiseLastOSError();
  }
}

} // namespace

bool RunElevated(std::u16string_view commandLineText, uint32_t& exitCode) {
  exitCode = 0;
  TSetupSpawnService::Initialize(0);
  ShellExecuteInfo info;
  info.verb = u"runas";
  info.file = zut::GetExeFileName();
  info.parameters = BuildElevatedCommandLine(static_cast<intptr_t>(TSetupSpawnService::Window()),
                                             commandLineText);
  info.directory = zut::IncludeTrailingDelimiter(GetCurrentDirectory());
  info.show = SwShowNormal;
  info.keepProcess = true;
  info.noAsync = true;
  info.noErrorUi = true;
  info.noZoneChecks = true;
  if (!ShellExecuteEx(info)) {
    if (GetLastError() == ErrorCancelled)
      return false; // the user said no: nothing to report
    RaiseLastOSError();
  }
  if (info.process) {
    WaitDelivering(*info.process);
    // The caller of a setup sees only this process: the elevated copy's outcome is its own.
    if (!info.process->GetExitCode(exitCode))
      RaiseLastOSError();
  }
  return true;
}

void RestartUninstaller(std::u16string_view commandLineText) {
  // A folder of its own that this run created: the temporary folder is writable by the user,
  // who could have planted links there under the copies' names for the elevated copy to
  // write through.
  const std::u16string folder = CreateUniqueFolder(zut::GetTempFolder(), UninstallerFolderPrefix);
  std::u16string exe = zut::GetExeFileName();
  std::u16string copy;
  try {
    copy = CopyToFolder(folder, exe);
    CopyToFolder(folder, zut::ChangeExt(exe, u".dat"));
  } catch (...) {
    // Nothing half-made stays behind; the pending deletions then find nothing to do.
    zut::DirectoryDelete(folder, false);
    throw;
  }
  // After the copies, so that the restart removes them first and then their empty folder.
  DeleteOnReboot(std::u16string_view(folder).substr(0, folder.size() - 1));
  if (!SetCurrentDirectory(folder))
    RaiseLastOSError(folder);
  ShellExecuteInfo info;
  info.verb = u"open";
  info.file = copy;
  info.parameters = BuildRestartCommandLine(zut::ExtractFolder(exe), commandLineText);
  info.show = SwShow;
  // Without the copy running, nothing would remove the product: say so rather than end quietly.
  if (!ShellExecuteEx(info))
    RaiseLastOSError(copy);
}

bool ExecuteAndWait(std::u16string_view commandLine) {
  return TProcessHelper::Execute(commandLine,
                                 TProcessHelper::pfWait | TProcessHelper::pfShowWindow);
}
