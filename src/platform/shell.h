// Shell: execute a file with a verb ("open", "runas"), the association-change notice, and
// shell links (.lnk) with a target path.
//
// Threading: every function may be called from any thread; none keeps state between calls.
//
// Host backend: "open" of a program starts it (processes, process.h); "open" of anything else
// (a document, a URL) has no handler on the emulated machine and is logged as opened;
// "explorer.exe" with a parameter stands for the running shell, which opens the parameter with
// the user's own rights. "runas" starts an elevated copy, or fails with ErrorCancelled when
// host.ini refuses elevation. Every call is appended to the machine's shell log, the notice
// to its association log. Links are real Shell Link files (host/shell_link.h).
#pragma once

#include "platform/process.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

enum : int { SwHide = 0, SwShowNormal = 1, SwShow = 5 };

// ShellExecute's results at or below 32.
enum : intptr_t { SeErrFileNotFound = 2, SeErrPathNotFound = 3, SeErrAccessDenied = 5 };

struct ShellExecuteInfo {
  std::u16string verb; // "open" (or empty) and "runas"
  std::u16string file;
  std::u16string parameters;
  std::u16string directory; // empty: the caller's current folder
  int show = SwShowNormal;
  // SEE_MASK_NOCLOSEPROCESS: the started process (if one was started) is kept in `process`.
  bool keepProcess = false;
  // SEE_MASK_NOASYNC (return only once the launch is complete), SEE_MASK_FLAG_NO_UI (no error
  // box from the shell), SEE_MASK_NOZONECHECKS (no security-zone prompt). The emulated machine
  // always launches synchronously and has neither such boxes nor zones; it takes them as set.
  bool noAsync = false;
  bool noErrorUi = false;
  bool noZoneChecks = false;
  std::unique_ptr<Process> process;
};

// False with the last error: ErrorCancelled when the elevation was refused,
// ErrorFileNotFound / ErrorPathNotFound for a file that does not exist, ErrorNotSupported for
// an unknown verb.
bool ShellExecuteEx(ShellExecuteInfo& info);
// The classic form: a value above 32 on success, else an error at or below 32.
intptr_t ShellExecute(std::u16string_view verb, std::u16string_view file,
                      std::u16string_view parameters, std::u16string_view directory, int show);

enum : uint32_t { ShcneAssocChanged = 0x08000000 };
enum : uint32_t { ShcnfIdList = 0x0000, ShcnfFlush = 0x1000 };
void SHChangeNotify(uint32_t eventId, uint32_t flags);

// Writes a link to targetPath (only its path: no arguments, folder, icon or description),
// replacing an existing file. False with the last error.
bool SaveShellLink(std::u16string_view linkPath, std::u16string_view targetPath);
// The target path stored in a link; false with the last error (ErrorBadFormat for a file
// that is not a link).
bool LoadShellLinkTarget(std::u16string_view linkPath, std::u16string& targetPath);

} // namespace platform
