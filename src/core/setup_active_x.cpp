// Calling an export of a COM server library.
#include "core/setup_active_x.h"

#include "ZUT/Base/file_system.h"
#include "platform/file_system.h"
#include "platform/library.h"
#include "platform/system.h"

#include <string>

namespace {

// The library's own folder is current while it loads, so that the libraries it depends on
// beside it are found; the previous folder and error mode come back afterwards.
platform::ModuleHandle LoadFromItsFolder(std::u16string_view path) {
  uint32_t previousMode =
      platform::SetErrorMode(platform::SemFailCriticalErrors | platform::SemNoOpenFileErrorBox);
  std::u16string previousFolder = platform::GetCurrentDirectory();
  std::u16string folder = zut::ExtractFolder(path);
  bool changed = !folder.empty() && platform::SetCurrentDirectory(folder);
  platform::ModuleHandle module = platform::LoadLibrary(path);
  if (changed)
    platform::SetCurrentDirectory(previousFolder);
  platform::SetErrorMode(previousMode);
  return module;
}

} // namespace

void TSetupActiveX::Unregister(std::u16string_view libraryPath) {
  CallExport(libraryPath, "DllUnregisterServer");
}

void TSetupActiveX::CallExport(std::u16string_view libraryPath, const char* exportName) {
  platform::ModuleHandle module = LoadFromItsFolder(libraryPath);
  if (!module)
    return;
  if (void* entry = platform::GetProcAddress(module, exportName)) {
    using ExportFunction = long (*)();
    reinterpret_cast<ExportFunction>(entry)();
  }
  platform::FreeLibrary(module);
}
