// What the demo's stand-in programs do instead of their real work: each run appends the switch
// text of its command line (everything after the program's path) to a REG_MULTI_SZ value under
// HKCU\Software\KOVA, so that a test can check exactly which switches arrived, and in which
// order the calls came.
#pragma once

#include <string_view>

// Records this run's switches in HKCU\Software\KOVA\<valueName>; returns the process's exit
// code (1 with a message on stderr naming program when the value cannot be written).
int RecordCall(const char* program, std::u16string_view valueName);
