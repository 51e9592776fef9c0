// Windows version tests of the foundation library.
#pragma once

namespace zut {

bool IsWin8OrLater();  // 6.2 or higher
bool IsWin10OrLater(); // 10.0 or higher

} // namespace zut
