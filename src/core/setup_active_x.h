// COM server libraries: unregistering one by calling its "DllUnregisterServer" export.
//
// Class-level operations only; callable from any thread, though loading a library changes the
// process's current folder for the duration of the load.
#pragma once

#include <string_view>

class TSetupActiveX {
public:
  TSetupActiveX() = delete;

  // Calls the library's "DllUnregisterServer".
  static void Unregister(std::u16string_view libraryPath);
  // Loads the library (its folder current and critical-error boxes off meanwhile), calls the
  // export without arguments when it has one (its result is ignored) and frees the library.
  // A library that does not load or lacks the export is skipped: clean-up never fails.
  static void CallExport(std::u16string_view libraryPath, const char* exportName);
};
