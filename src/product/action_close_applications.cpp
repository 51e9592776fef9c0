// Closing the product family's running programs.
#include "product/action_close_applications.h"

#include "ZUT/Base/format.h"
#include "ZUT/Base/strings.h"
#include "ZUT/Base/window_search.h"
#include "core/setup_errors.h"
#include "platform/message_box.h"
#include "platform/messaging.h"

#include <map>

namespace {

// The English texts, for language files written before these keys existed; written as a
// language file holds them ("\n" for a line break, "$NAME" for the product).
constexpr std::u16string_view StuckQuestionFallback =
    u"A running program of $NAME does not close: its window of class \"%s\" is still open "
    u"after %s seconds.\\n\\nClose the program and click Retry, or click Cancel to stop Setup.";
constexpr std::u16string_view CancelledFallback =
    u"Setup was cancelled because a running program of $NAME (window class \"%s\") did not "
    u"close.";

} // namespace

TSetupActionCloseApplications::TSetupActionCloseApplications(std::chrono::milliseconds pause,
                                                             std::chrono::milliseconds patience)
    : pause_(pause), patience_(patience) {}

void TSetupActionCloseApplications::Execute() {
  using Clock = std::chrono::steady_clock;
  SetStatus(GetCommonString(u"A8"));
  // When each window still open was first asked to close. A window that closes is never seen
  // again; only one that keeps ignoring the requests grows old here.
  std::map<platform::WindowHandle, Clock::time_point> firstAsked;
  for (;;) {
    bool found = false;
    std::u16string_view stuckClass;
    for (std::u16string_view className : KnownWindowClasses) {
      const platform::WindowHandle window = zut::FindWindowByClass(className);
      if (!window)
        continue;
      found = true;
      const Clock::time_point now = Clock::now();
      const auto [entry, isNew] = firstAsked.emplace(window, now);
      if (!isNew && now - entry->second >= patience_) {
        if (stuckClass.empty())
          stuckClass = className;
        continue;
      }
      // Returns once the program has handled the request, which may include asking its own
      // user whether to save something.
      platform::SendMessage(window, platform::WmClose, 0, 0);
    }
    if (!stuckClass.empty()) {
      if (!AskToRetry(stuckClass))
        throw EInstallerCancelledError(
            zut::Format(GetCommonString(u"E5", CancelledFallback), {stuckClass}));
      firstAsked.clear();
    }
    // Also after the last pass: a program whose window is gone may still be releasing its
    // files.
    if (!Pause() || !found)
      return;
  }
}

bool TSetupActionCloseApplications::Pause() {
  std::unique_lock lock(lock_);
  return !wake_.wait_for(lock, pause_, [this] { return terminated_; });
}

void TSetupActionCloseApplications::Terminate() {
  {
    std::lock_guard lock(lock_);
    terminated_ = true;
  }
  wake_.notify_all();
}

bool TSetupActionCloseApplications::AskToRetry(std::u16string_view className) const {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(patience_).count();
  // Both arguments as text: translations mark every argument with "%s".
  const std::u16string text =
      zut::Format(GetCommonString(u"QM3", StuckQuestionFallback),
                  {className, zut::IntToStr(static_cast<int64_t>(seconds))});
  // Asked in every run mode, silent ones included: only the user can end that program, and
  // going on would fail on its locked files.
  const int answer =
      platform::MessageBox(0, text, u"Setup", platform::MbRetryCancel | platform::MbIconWarning);
  if (answer == 0)
    RaiseLastOSError();
  return answer == platform::IdRetry;
}
