// The Shell Link binary file format (.lnk) for the host's shell links: what it writes and
// what it reads back. Host backend only; pure functions, thread-safe.
//
// Written: the 76-byte header (flags HasLinkInfo | IsUnicode, the target's attributes and
// size, SW_SHOWNORMAL), a LinkInfo with a fixed-disk VolumeID and the target as its local
// base path (in the ANSI code page and, for names that code page lacks, in UTF-16), an empty
// common path suffix, and the terminal extra-data block. Nothing else: no id list, arguments,
// working folder, icon or description.
// Read: the local base path (UTF-16 when present) plus the common path suffix, else the
// network share name plus the suffix, else a StringData relative path against the link's
// folder. An id list and other string data are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::host {

std::string EncodeShellLink(std::u16string_view targetPath, uint32_t targetAttributes,
                            uint64_t targetSize, unsigned ansiCodePage);
// False for bytes that are not a well-formed link or name no target.
bool DecodeShellLink(std::string_view bytes, std::u16string_view linkFolder, unsigned ansiCodePage,
                     std::u16string& targetPath);

} // namespace platform::host
