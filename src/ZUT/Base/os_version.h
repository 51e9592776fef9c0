// Windows version tests of the foundation library.
#pragma once

namespace zut {

bool IsWin8OrLater();  // 6.2 or higher
bool IsWin10OrLater(); // 10.0 or higher
// Windows 11 reports itself as 10.0; its builds start at 22000.
bool IsWin11OrLater();

} // namespace zut
