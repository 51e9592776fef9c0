// The library's default code page: how text without a byte order mark is decoded.
//
// It starts as the system's ANSI code page; a language file may name another one. Reading and
// setting it is thread-safe.
#pragma once

namespace zut {

unsigned DefaultCodePage();

// 0 returns to the system's ANSI code page. A code page this platform cannot convert is
// refused (false) and the current one stays, so that later decoding never fails for it.
bool SetDefaultCodePage(unsigned codePage);

} // namespace zut
