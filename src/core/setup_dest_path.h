// The destination folder of an install: how the folder a user names is written down, and which
// folders an install refuses before anything is touched.
//
// Pure functions apart from the long-name look-up of NormalizeDestPath; callable from any
// thread.
#pragma once

#include <string>
#include <string_view>

class TSetupProtectedFolders;

// The folder as DestPath holds it: "/" taken as "\", made full when it contains ".\", in its
// long form when it contains "~", every name without the leading blanks and the trailing dots
// and blanks that Windows drops when it creates the folder (the paths of the installed files
// lose them the same way, so both name one folder), and with a trailing "\". A path with a
// name that Windows cannot hold at all is left as written, for CheckDestPath to refuse; so is
// a path that is not a full one. An empty path stays empty.
std::u16string NormalizeDestPath(std::u16string_view path);

enum class TDestPathProblem {
  None,
  // Not a full path to a drive or share folder, or a name there that Windows cannot hold
  // (a character below 32 or one of < > : " | ? *, more than 255 characters).
  Invalid,
  // A protected folder (a drive root, the Windows folder, a profile...) or one that holds one.
  Protected,
};

// Why an install cannot go into folder (as NormalizeDestPath wrote it); None when it can.
TDestPathProblem CheckDestPath(std::u16string_view folder,
                               const TSetupProtectedFolders& protectedFolders);
