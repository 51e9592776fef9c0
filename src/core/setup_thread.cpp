// The worker of a run.
#include "core/setup_thread.h"

#include "ZUT/Base/exceptions.h"
#include "core/setup_errors.h"
#include "platform/text.h"

void TSetupObjectThreadHost::PopulateActions(const TSetupActionClassProc& proc) {
  // Before the first action: a damaged product ends the run before anything is written.
  setup_.Resources().WaitForProduct();
  setup_.ProductInfo().PopulateActions(proc);
}

void TSetupObjectThreadHost::Notify(int32_t code, intptr_t param) {
  setup_.Notify(code, param);
}

void TSetupObjectThreadHost::AddError(const std::u16string& text) {
  ::AddError(text);
}

void TSetupObjectThreadHost::RecordCancelled() {
  setup_.MarkCancelled();
}

TSetupThread::TSetupThread(TSetupThreadHost& host) : host_(host) {}

std::unique_ptr<TSetupWorker> TSetupThread::CreateForSetup(TSetup& setup) {
  auto host = std::make_unique<TSetupObjectThreadHost>(setup);
  auto thread = std::make_unique<TSetupThread>(*host);
  thread->ownHost_ = std::move(host);
  return thread;
}

TSetupThread::~TSetupThread() {
  Terminate();
  WaitFor();
}

void TSetupThread::Resume() {
  std::lock_guard guard(startLock_);
  if (!thread_)
    thread_ = std::make_unique<platform::Thread>([this] { Execute(); });
}

void TSetupThread::Terminate() {
  if (terminated_.exchange(true))
    return;
  Resume();
  std::lock_guard guard(lock_);
  if (currentAction_)
    currentAction_->Terminate();
}

void TSetupThread::WaitFor() {
  platform::Thread* thread;
  {
    std::lock_guard guard(startLock_);
    thread = thread_.get();
  }
  if (!thread)
    return;
  if (platform::IsMainThread()) {
    // The worker may be blocked in a send to this thread's windows or in a synchronised call.
    platform::Waitable* objects[] = {thread};
    uint32_t result;
    do
      result = platform::MsgWaitForObjects(objects, platform::Infinite);
    while (result != platform::WaitObject0 && result != platform::WaitFailed);
  }
  thread->Join();
}

void TSetupThread::Execute() {
  try {
    PopulateActions();
    for (int i = 0; i < actionList_.Count() && !Terminated(); ++i) {
      TSetupAction& action = actionList_.Items(i);
      SetCurrentAction(&action);
      action.Run();
    }
  } catch (const EInstallerCancelledError& e) {
    host_.AddError(e.Message());
    host_.RecordCancelled();
  } catch (const EAbort& e) {
    // A stop asked for from outside (the product's decode ended by the wizard's closing) is
    // recorded as the user's abort below; anything else that aborts is a failure.
    if (!Terminated())
      host_.AddError(e.Message());
  } catch (const Exception& e) {
    host_.AddError(e.Message());
  } catch (const std::exception& e) {
    // Not the setup's own kind of failure (out of memory, a library's error), but the run has
    // failed all the same; ending the process here would lose every message.
    host_.AddError(platform::Utf8ToUtf16(e.what()));
  }
  host_.Notify(snFinished, Terminated() ? 1 : 0);
}

void TSetupThread::PopulateActions() {
  host_.PopulateActions([this](const TSetupActionClass& actionClass) {
    std::unique_ptr<TSetupAction> action = actionClass.Create();
    action->OnProgress = [this](TSetupAction&) { NotifyProgress(); };
    actionList_.Add(std::move(action));
  });
}

void TSetupThread::NotifyProgress() {
  // Only this thread changes the current action, so it reads it without the lock.
  const int32_t current = currentAction_ ? currentAction_->Progress() : 0;
  const int32_t overall = actionList_.AverageProgress();
  host_.Notify(snProgress, static_cast<intptr_t>((static_cast<uint32_t>(overall) << 16) |
                                                 (static_cast<uint32_t>(current) & 0xFFFF)));
  host_.Notify(snProgressChanged, 0);
}

void TSetupThread::SetCurrentAction(TSetupAction* action) {
  {
    std::lock_guard guard(lock_);
    currentAction_ = action;
  }
  if (action)
    NotifyProgress();
}
