// Shell utilities of the foundation library: special folders and the system folder.
//
// Free functions without state; thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace zut {

// The special folder (a CSIDL, platform/shell_folders.h) with "\", without creating it; the
// temporary folder when the platform cannot give it (which raises EOSError when that fails too).
std::u16string GetSpecialFolder(int folderId);
// The special folder with "\", or empty when the platform cannot give it: for callers that
// delete below the folder, where the temporary folder would be the wrong place.
std::u16string FindSpecialFolder(int folderId);
// The system folder with "\".
std::u16string GetSystemFolder();
// The native Program Files folder of a 64-bit system from the folder a 32-bit program is
// given: every " (x86)" removed (unchanged on a 32-bit system).
std::u16string NativeProgramFilesFolder(std::u16string_view programFilesFolder);

} // namespace zut
