// Update tasks: small clean-up jobs that remove what an earlier version left in the system
// (context-menu libraries, uninstall registrations, shortcuts, the integration) or carry a
// user's profile over to the version being installed. They are not actions: the action that
// runs them reports one step of progress per task.
//
// Run on the setup thread only.
#pragma once

#include "core/setup_action.h"

#include <memory>
#include <string_view>
#include <vector>

class TSetupProfileInfo;
class TZUTStringList;

class TSetupUpdateTask : public TSetupPersistent {
public:
  // removalList: the install run's list of absolute paths queued for deletion; nullptr when
  // an uninstall runs the task.
  virtual void Execute(TZUTStringList* removalList) = 0;
};

using TSetupUpdateTaskList = std::vector<std::unique_ptr<TSetupUpdateTask>>;

// Unregisters and deletes the destination's "System\kova_menu32.dll" and "kova_menu64.dll".
class TSetupUpdateTaskRemoveShellMenu : public TSetupUpdateTask {
public:
  void Execute(TZUTStringList* removalList) override;
};

// Deletes the "KOVA3" and "KOVA" uninstall registrations that point into the destination.
class TSetupUpdateTaskRemoveUninstallInfo : public TSetupUpdateTask {
public:
  void Execute(TZUTStringList* removalList) override;
};

// Deletes the "KOVA" shortcuts, and the "KOVA3" ones when the installed copy is older than 4.00.
class TSetupUpdateTaskRemoveShortcuts : public TSetupUpdateTask {
public:
  void Execute(TZUTStringList* removalList) override;
  // The desktop links and Start menu folders of that name, for the current and all users.
  static void RemoveShortcuts(std::u16string_view name);
};

// Lets the integration program undo its registrations, then deletes the product's uninstall
// registration.
class TSetupUpdateTaskRemoveFromRegistry : public TSetupUpdateTask {
public:
  void Execute(TZUTStringList* removalList) override;
};

// Carries one user's profile over to the version being installed, with the renames and
// removals of older versions' files. Needs the removal list (EInvalidOperation without one);
// a failed copy or rename raises.
class TSetupUpdateTaskUpdateConfigs : public TSetupUpdateTask {
public:
  explicit TSetupUpdateTaskUpdateConfigs(const TSetupProfileInfo& profile) : Profile(profile) {}
  void Execute(TZUTStringList* removalList) override;

  // Not owned: the preparing action's profile list owns it.
  const TSetupProfileInfo& Profile;
};
