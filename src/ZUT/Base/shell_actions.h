// Shell utilities of the foundation library that act: open a file with the shell, create and
// read shell links, tell the shell that file associations changed. (The special folders are
// in shell.h.)
//
// Free functions without state; callable from any thread.
#pragma once

#include <string>
#include <string_view>

namespace zut {

// The shell's "open" verb on file with parameters, no working folder, shown normally.
bool ShellOpen(std::u16string_view file, std::u16string_view parameters);
// A link at `link` to `target`, which must exist as a file; only the target path is set and an
// existing link file is replaced. False on any failure.
bool CreateLink(std::u16string_view link, std::u16string_view target);
// The target path stored in a link, or empty on any failure.
std::u16string GetLinkTarget(std::u16string_view link);
// Tells the shell that file associations changed, then gives it a second to take them in.
void NotifyAssocChanged();

} // namespace zut
