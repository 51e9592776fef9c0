// The worker of a run: asks the product for its actions, runs them one after another, reports
// progress and the end of the run, and turns the first failure into an entry of the error
// list.
//
// Threading: the main thread creates, resumes, terminates, waits for and frees the worker;
// the worker runs PopulateActions, the actions and every notification. Notifications are the
// host's synchronous sends to the main thread, so a main thread that waits for the worker must
// keep delivering sent messages and synchronised calls: WaitFor (and the destructor) does so
// when called there. Lock guards CurrentAction between the worker, which changes it, and the
// main thread, which calls its Terminate hook; no notification is sent while it is held.
#pragma once

#include "core/setup.h"
#include "core/setup_action.h"
#include "core/setup_product_info.h"
#include "platform/messaging.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// Whom the worker asks for its actions and reports to: the setup object in a run.
class TSetupThreadHost {
public:
  virtual ~TSetupThreadHost() = default;
  virtual void PopulateActions(const TSetupActionClassProc& proc) = 0;
  // A synchronous notification (snProgress, snProgressChanged, snFinished).
  virtual void Notify(int32_t code, intptr_t param) = 0;
  virtual void AddError(const std::u16string& text) = 0;
  // The run ended because the user chose to stop it; hosts that do not tell the two apart
  // need not listen.
  virtual void RecordCancelled() {}
};

// The host of a run: the setup object, whose notifications are sends to its main-thread
// window.
class TSetupObjectThreadHost : public TSetupThreadHost {
public:
  explicit TSetupObjectThreadHost(TSetup& setup) : setup_(setup) {}
  void PopulateActions(const TSetupActionClassProc& proc) override;
  void Notify(int32_t code, intptr_t param) override;
  void AddError(const std::u16string& text) override;
  void RecordCancelled() override;

private:
  TSetup& setup_;
};

class TSetupThread : public TSetupWorker {
public:
  // Created suspended: nothing runs before Resume.
  explicit TSetupThread(TSetupThreadHost& host);
  // The worker of the setup object's run (SetupThreadClass).
  static std::unique_ptr<TSetupWorker> CreateForSetup(TSetup& setup);
  // Terminates, waits for the body to end, then frees the actions.
  ~TSetupThread() override;
  TSetupThread(const TSetupThread&) = delete;
  TSetupThread& operator=(const TSetupThread&) = delete;

  void Resume() override;
  // Asks the run to stop before its next action (a suspended worker is resumed so that it can
  // report its end); the running action's Terminate hook is called. Again: nothing.
  void Terminate() override;
  bool Terminated() const { return terminated_.load(); }
  // Waits until the body has ended.
  void WaitFor() override;

  TSetupActionList& ActionList() { return actionList_; }

private:
  void Execute();
  void PopulateActions();
  void NotifyProgress();
  void SetCurrentAction(TSetupAction* action);

  std::unique_ptr<TSetupThreadHost> ownHost_;
  TSetupThreadHost& host_;
  TSetupActionList actionList_;
  TSetupAction* currentAction_ = nullptr;
  std::mutex lock_;
  std::atomic<bool> terminated_{false};
  std::mutex startLock_; // Resume from Terminate and from the owner
  std::unique_ptr<platform::Thread> thread_;
};
