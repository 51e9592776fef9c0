// Starting the setup again: elevated, with the first process waiting and serving the spawn
// service; and the uninstaller from a copy in the temporary folder, so that nothing runs from
// the folder it removes. Also the plain start of another program that waits for its end.
//
// RunElevated and RestartUninstaller run on the main thread; ExecuteAndWait on any thread.
#pragma once

#include <cstdint>
#include <string_view>

// The name of the folders in the temporary folder that the uninstaller's copies run from,
// before the random part.
inline constexpr std::u16string_view UninstallerFolderPrefix = u"Uninstall-";

// Starts this program again with the "runas" verb and "/SKIPUAC=<service window> " in front
// of commandLineText, after making this process the spawn service's server; then waits for
// the elevated copy to end, delivering its requests meanwhile, and gives its exit code. False
// when the user refused the elevation prompt; any other failure to start raises EOSError.
bool RunElevated(std::u16string_view commandLineText, uint32_t& exitCode);

// Copies this program and its ".dat" file into a new folder of the temporary folder that it
// creates for them (see CreateUniqueFolder), schedules the copies and then that folder for
// deletion at the next restart, makes the folder current, and starts the copy with
// "/PATH="<this program's folder>" " in front of commandLineText, without waiting. Raises
// EOSError when the folder, a copy or the start fails.
void RestartUninstaller(std::u16string_view commandLineText);

// Starts the command line with a shown window and waits for its end, unless it does not
// become ready for input within 5 seconds. False when it could not be started or timed out.
bool ExecuteAndWait(std::u16string_view commandLine);
