// Host backend of libraries: dlopen on the mapped path.
#include "platform/library.h"

#include "platform/errors.h"
#include "platform/host/path_mapping.h"
#include "platform/text.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace platform {

ModuleHandle LoadLibrary(std::u16string_view path) {
  std::string hostPath;
  bool hasFolder = path.find_first_of(u"\\/") != std::u16string_view::npos;
  if (hasFolder && !host::MapToHostPath(path, hostPath)) {
    SetLastError(ErrorModNotFound);
    return nullptr;
  }
  if (!hasFolder)
    hostPath = Utf16ToUtf8(path); // a bare name: the host's library search
  struct stat st;
  if (hasFolder && ::stat(hostPath.c_str(), &st) != 0) {
    size_t dot = hostPath.find_last_of('.');
    std::string so = (dot == std::string::npos ? hostPath : hostPath.substr(0, dot)) + ".so";
    if (::stat(so.c_str(), &st) != 0) {
      SetLastError(ErrorModNotFound);
      return nullptr;
    }
    hostPath = so;
  }
  void* module = ::dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module)
    SetLastError(hasFolder ? ErrorBadExeFormat : ErrorModNotFound);
  return module;
}

void* GetProcAddress(ModuleHandle module, const char* name) {
  void* symbol = module ? ::dlsym(module, name) : nullptr;
  if (!symbol)
    SetLastError(module ? ErrorProcNotFound : ErrorInvalidHandle);
  return symbol;
}

bool FreeLibrary(ModuleHandle module) {
  if (!module || ::dlclose(module) != 0) {
    SetLastError(ErrorInvalidHandle);
    return false;
  }
  return true;
}

} // namespace platform
