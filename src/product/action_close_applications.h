// The first step of every run: asks the running programs of the product family to close, so
// that their files can be backed up, replaced or removed.
#pragma once

#include "core/setup_action.h"
#include "core/setup_product_info.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>

class TSetupActionCloseApplications : public TSetupAction {
public:
  // The top-level window classes of the product family's programs, searched in this order.
  static constexpr std::array<std::u16string_view, 7> KnownWindowClasses = {
      u"TKOVA2EditorForm",       u"TKOVA2MainW",      u"TKOVA3MainWindow", u"TKOVAATEForm",
      u"TKOVAConverterMainForm", u"TKOVALibMainForm", u"DURAVAvazOzod"};

  static constexpr std::chrono::milliseconds DefaultPause{2000};
  static constexpr std::chrono::milliseconds DefaultPatience{30000};

  // pause: the wait that ends every pass. patience: how long one window may ignore the close
  // requests before the user is asked whether to keep waiting.
  explicit TSetupActionCloseApplications(std::chrono::milliseconds pause = DefaultPause,
                                         std::chrono::milliseconds patience = DefaultPatience);

  // Passes over the classes, each asking one window per class to close and waiting until it
  // has handled the request, until a pass finds none. A window still there after `patience`
  // makes the user choose between Retry (another `patience` of passes) and Cancel, which
  // raises EInstallerCancelledError. A cancelled run ends it at its next pause.
  void Execute() override;
  void Terminate() override;

private:
  // True when the user wants to keep waiting for the window of that class.
  bool AskToRetry(std::u16string_view className) const;
  // The pause after a pass; false when the run was cancelled before or during it.
  bool Pause();

  std::chrono::milliseconds pause_;
  std::chrono::milliseconds patience_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool terminated_ = false; // guarded by lock_
};

inline const TSetupActionClass SetupActionCloseApplicationsClass{
    u"TSetupActionCloseApplications", NewSetupAction<TSetupActionCloseApplications>};
