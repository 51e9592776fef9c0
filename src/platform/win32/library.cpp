// Win32 backend of libraries.
//   [x] LoadLibrary      LoadLibraryExW; LOAD_WITH_ALTERED_SEARCH_PATH so that a library's own
//                        dependencies are found beside it
//   [x] GetProcAddress, FreeLibrary
#include "platform/library.h"

#include "platform/win32/win_support.h"

namespace platform {

ModuleHandle LoadLibrary(std::u16string_view path) {
  return ::LoadLibraryExW(win32::FilePath(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void* GetProcAddress(ModuleHandle module, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module), name));
}

bool FreeLibrary(ModuleHandle module) {
  return ::FreeLibrary(static_cast<HMODULE>(module));
}

} // namespace platform
