// The product's entry in the system's list of installed programs, and the look-up of an
// installation registered there (Uninstall key under HKEY_LOCAL_MACHINE).
//
// Class-level operations only, no state: callable from any thread. Registry failures are never
// raised; they degrade to "not found" or to a skipped write.
#pragma once

#include <string>
#include <string_view>

class TSetupAppRepo {
public:
  TSetupAppRepo() = delete;

  // The installation folder (with "\") of the product registered under name, looked for in the
  // default registry view and then in the 64-bit one. False when no view's key yields an
  // existing folder; folder is then the last candidate tried (or empty).
  static bool Find(std::u16string_view name, std::u16string& folder);

  // Replaces the registration of name by a fresh one for the uninstaller at uninstallerPath.
  static void Register(std::u16string_view name, std::u16string_view uninstallerPath,
                       std::u16string_view homePage, std::u16string_view publisher,
                       std::u16string_view versionNo);

  // Deletes the registration with all its subkeys; a missing key is not an error.
  static void Unregister(std::u16string_view name);

  // The key below HKEY_LOCAL_MACHINE for name: the Uninstall key + name without its spaces.
  // Empty when name gives an empty key name.
  static std::u16string KeyPath(std::u16string_view name);
};
