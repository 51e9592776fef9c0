// Small files of the emulated machine's own bookkeeping (its run folder, state files): made,
// written whole and atomically, read whole. Host backend only; thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::host {

// <root>/run/<name>, created with its parents when missing; empty when it cannot be created.
std::string RunFolder(std::string_view name);

// Writes a file atomically (a new file beside it, then a rename).
bool WriteFileAtomically(const std::string& path, std::string_view content);
bool ReadWholeFile(const std::string& path, std::string& content);
// write() until everything is written (or an error other than EINTR).
bool WriteFully(int fd, const void* data, size_t size);

} // namespace platform::host
