// The elevation prompt as the Win32 backend meets it, for test programs only: no command line,
// environment variable, file or registry value of the setup program reaches it.
//
// Wine shows no consent prompt: ShellExecuteEx "runas" starts the program at once and never
// fails with ERROR_CANCELLED, so a refused prompt could not be tried there at all.
#pragma once

namespace platform::win32 {

// The next "runas" start of this process (ShellExecuteEx, or CreateProcess with elevated) fails
// as it does when the user refuses the prompt: nothing started, the last error
// ErrorCancelled. One start only; the one after it asks the system again.
void RefuseNextElevationPrompt();

// For the backend's "runas" starts: true (once) when a refusal was asked for, with the last
// error set as a refused prompt leaves it.
bool ElevationPromptRefused();

} // namespace platform::win32
