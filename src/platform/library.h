// Libraries: load one by path, find an export, free it.
//
// Threading: every function may be called from any thread.
//
// Host backend: "X.dll" on the machine is a Linux shared object at the mapped path (or, when
// no file has that name, the same path with ".so" in place of ".dll").
#pragma once

#include <string_view>

namespace platform {

using ModuleHandle = void*;

// nullptr with the last error: ErrorModNotFound for a missing file, ErrorBadExeFormat for a
// file that is not a library.
ModuleHandle LoadLibrary(std::u16string_view path);
// nullptr with ErrorProcNotFound when the library has no such export.
void* GetProcAddress(ModuleHandle module, const char* name);
bool FreeLibrary(ModuleHandle module);

} // namespace platform
