// Opening the targets of hyperlinks (formatted labels, the rich-text viewer) with the shell.
//
// Thread-safe: no state; the shell call runs on the calling thread.
#pragma once

#include <string>
#include <string_view>

// The shell call that opens a link target: the file for the "open" verb and its parameters.
struct TZUTLinkShellCall {
  std::u16string File;
  std::u16string Parameters;
};

namespace zut {

// What a click on a formatted label's link does when no handler took it: a target of the URL
// form ("scheme://...", or ":" and two backslashes) is opened with the shell; any other
// ("mailto:" and "time:" targets of detected words) does nothing. True when it was opened.
bool ExecuteHyperlink(std::u16string_view target);

// Opens a link target with the shell "open" verb in a normal window. A target without "//"
// that names no existing folder and no "mailto:" address gets "http://" put before it
// ("www.example.org"). Under Wine, a target of the URL form or a "mailto:" one goes to the
// program "winebrowser" as its parameter instead, which hands it to the desktop's browser or
// mail program. A failing shell call is ignored: a link that cannot be opened does nothing.
void OpenLinkWithShell(std::u16string_view target);

// The call OpenLinkWithShell makes, given whether the system is Wine and whether the target
// names an existing folder.
TZUTLinkShellCall LinkShellCall(std::u16string_view target, bool underWine, bool isFolder);

} // namespace zut
