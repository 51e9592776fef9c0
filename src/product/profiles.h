// Where the player keeps its users' profiles, and the profiles that an installed version
// left behind.
//
// Used on the setup thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TSetupProfileHelper {
public:
  TSetupProfileHelper() = delete;

  // With an application-data folder: that folder (a final "\" added when it lacks one) + the
  // product name (version 4000 or later, else "KOVA3") + "\". Without one (portable):
  // DestPath + "Profile\".
  static std::u16string GetPath(std::u16string_view appDataFolder, int32_t version);
  // GetPath for the version being installed.
  static std::u16string GetTargetPath(std::u16string_view appDataFolder);
  // GetPath for the installed version (0 when none).
  static std::u16string GetSourcePath(std::u16string_view appDataFolder);
};

class TSetupProfileInfo {
public:
  std::u16string UserName;
  std::u16string TargetPath;
  std::u16string SourcePath;
};

// The profiles of the installed version, in the order users were reported; owns them.
class TSetupProfileInfoList {
public:
  // Portable: the destination's single profile ("SingleUser"); otherwise every user's.
  void Populate();
  // Adds the user's profile when its source folder exists and no item has that source folder
  // yet (the user enumeration reports the current user twice).
  void AddProfile(std::u16string_view userName, std::u16string_view appDataFolder);

  int Count() const { return static_cast<int>(items_.size()); }
  const TSetupProfileInfo& Items(int index) const { return *items_.at(index); }

private:
  std::vector<std::unique_ptr<TSetupProfileInfo>> items_;
};

// The destination's "KOVA.ini" says the installation keeps per-user profiles ("System",
// "UserMode"); false when the file or the key is missing.
bool ReadUserMode();
