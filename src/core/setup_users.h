// The user profiles of the machine, each with its roaming application-data folder, so that
// per-user configuration can be created, carried over or removed for everybody.
//
// Class-level operations only, no state: callable from any thread. Registry failures skip the
// profile; only the shell's or the temporary folder's failure for the current user raises
// (EOSError).
#pragma once

#include <functional>
#include <string>
#include <string_view>

class TSetupUsers {
public:
  TSetupUsers() = delete;

  // (user name, application-data folder)
  using TCallback =
      std::function<void(const std::u16string& userName, const std::u16string& appDataFolder)>;

  // The current user first (folder with "\"), then every profile of the system's profile list
  // in registry order (folder as the user's shell folders give it). The current user is
  // usually reported twice.
  static void Populate(const TCallback& callback);
};
