// errno -> the Windows error code that Windows gives for the same failure. Host backend only.
#pragma once

#include <cstdint>
#include <string>

namespace platform::host {

// forMissingParent: ENOENT means a folder of the path is missing (ErrorPathNotFound) rather
// than the file itself (ErrorFileNotFound).
uint32_t WindowsErrorFromErrno(int error, bool forMissingParent = false);

// Sets the last error from errno; for ENOENT, looks whether the parent folder of hostPath
// exists to choose between ErrorFileNotFound and ErrorPathNotFound.
void SetLastErrorFromErrno(const std::string& hostPath);

// ErrorFileNotFound when the parent folder of hostPath exists, else ErrorPathNotFound.
uint32_t NotFoundError(const std::string& hostPath);

} // namespace platform::host
