// The folders of the system and its users that the setup keeps its hands off.
//
// Read-only once made: one object may serve every check of a run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The folders of the system and its users that the product never removes, whatever folder
// it was installed into (an installation into "C:\" or into a profile folder must lose only
// its own files), and that an install never takes as its destination (it would archive and
// clear them as a previous installation): drive and share roots, the Windows and system folders,
// the Program Files folders, every user's profile and application-data folder, the special folders
// the setup uses and the temporary folder. A folder is protected when it is one of these or holds
// one of them; a path that is not a full path is protected too, as nothing says what it names.
//
// Collected once, when the object is made.
class TSetupProtectedFolders {
public:
  TSetupProtectedFolders();

  bool Protects(std::u16string_view folder) const;

private:
  std::vector<std::u16string> folders_;
  // False when the users' folders could not be listed: then every folder is protected.
  bool complete_ = true;
};
