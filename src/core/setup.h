// TSetup: the one object of a run. It holds what is being done (install or uninstall), with
// which options and into which folder, the product description, the packages and the user's
// settings, and how far the run has got; and it is the hub through which the worker reports
// to the wizard.
//
// Threading:
// - Main thread: construction, ParseCommandLine, SetDestPath, flag changes, Start,
//   FreeThread, RunFinalActions, listener registration, and every call of a listener.
// - Worker thread: Notify, NotifyText, AddError, and reading DestPath, Flags, Settings,
//   ProductInfo and Resources (which nothing changes while a run is in progress).
// - Lock guards the listeners, their calls and the error list. A listener must not call
//   Start or FreeThread from inside Notify while the worker waits in a send.
#pragma once

#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/string_list.h"
#include "core/setup_product_info.h"
#include "core/setup_resources.h"
#include "platform/messaging.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

enum TSetupMode : uint8_t { smInstall = 0, smUninstall = 1 };

enum TSetupFlag : uint8_t { sfAuto, sfPortable, sfUpdate, sfSilent, sfRun, sfNoBackup };
// A set of TSetupFlag: bit (1 << flag).
using TSetupFlags = uint8_t;
constexpr TSetupFlags FlagBit(TSetupFlag flag) {
  return static_cast<TSetupFlags>(1u << flag);
}

enum TSetupState : uint8_t { ssIdle = 0, ssRunning = 1, ssFinished = 2 };

enum : int32_t {
  snFinished = 1,         // param: 1 when the run was cancelled, else 0
  snProgress = 2,         // param: overall percent << 16 | current action's percent
  snStatusText = 4,       // param: address of the status text (std::u16string)
  snUpdateNavigation = 5, // param: 0
  snProgressChanged = 6,  // param: 0
  // param: 0. The run failed before it started (a damaged product package found while the
  // wizard was open): the error is in the list and State is ssFinished.
  snSetupFailed = 7,
};

// A listener of the wizard and its pages; called on the main thread.
class IInstallerNotify {
public:
  virtual ~IInstallerNotify() = default;
  virtual void Notify(int32_t code, intptr_t param) = 0;
};

// The worker of a run. Destroying it terminates the run and waits for its end.
class TSetupWorker {
public:
  virtual ~TSetupWorker() = default;
  virtual void Resume() = 0;
  // Asks the run to stop, without waiting for it.
  virtual void Terminate() {}
  // Returns when the run has ended; meanwhile delivers the messages sent to the main thread,
  // or the worker's notifications could never return.
  virtual void WaitFor() = 0;
};

class TSetup;
// The worker's class; empty until the unit that runs actions registers it.
using TSetupThreadClass = std::unique_ptr<TSetupWorker> (*)(TSetup& setup);
extern TSetupThreadClass SetupThreadClass;

class TSetup {
public:
  // Makes itself SetupInstance, creates the product description from ProductInfoClass, the
  // resources from the package source and the message window (on the main thread only:
  // EInvalidOperation elsewhere), then decides mode, flags and destination from
  // the command-line text. Raises EInstallerGeneralError "Setup is malformed" when no
  // product class is registered.
  //
  // With TProductDecoding::Background the product package is decoded while the setup goes
  // on (TSetupResources). When it turns out damaged before the run has started, its error is
  // recorded, the state becomes ssFinished and the listeners hear snSetupFailed; a run already
  // started reports it from its worker, before any action.
  explicit TSetup(std::u16string_view commandLine,
                  const TSetupPackageSource& packages = OpenExecutablePackages,
                  TProductDecoding decoding = TProductDecoding::Now);
  ~TSetup();
  TSetup(const TSetup&) = delete;
  TSetup& operator=(const TSetup&) = delete;

  void ParseCommandLine(std::u16string_view commandLine);
  // Normalises the folder (full path for ".\", long form for "~", trailing "\"; for an
  // install also the names cleaned as Windows cleans them, NormalizeDestPath), reads the
  // product installed there and re-evaluates sfUpdate and sfPortable. Nothing happens when
  // path equals DestPath exactly.
  void SetDestPath(std::u16string_view path);
  // Why an install cannot go into DestPath, as the text of the error box in the run's
  // language: "Common"/"ED2" for a folder Windows cannot hold as written, "Common"/"ED1" for
  // a protected folder (TSetupProtectedFolders) or one that holds one. Empty when it can.
  std::u16string DestPathError() const;
  // Drops sfUpdate without an updatable copy and sfPortable inside Program Files; returns
  // IsProgramFilesPath.
  bool CheckFlags();
  // Whether DestPath lies in the Program Files folder (the 32-bit one or the native one).
  bool IsProgramFilesPath() const;

  bool HasFlag(TSetupFlag flag) const { return (flags_ & FlagBit(flag)) != 0; }
  void SetFlag(TSetupFlag flag, bool on);
  // Raises EInstallerMysteryError "Invalid Arguments" when sfAuto or sfSilent would change.
  void SetFlags(TSetupFlags flags);

  bool HasErrors() const;
  // Whether the user stopped the run: it was terminated, or an action raised
  // EInstallerCancelledError. Callable from any thread.
  bool Cancelled() const { return cancelled_.load(); }
  void MarkCancelled() { cancelled_.store(true); }
  void AddListener(const std::shared_ptr<IInstallerNotify>& listener);
  void RemoveListener(const std::shared_ptr<IInstallerNotify>& listener);
  // A synchronous send to Handle: returns when every listener has run on the main thread.
  // Callable from any thread.
  void Notify(int32_t code, intptr_t param);
  // The same with a text, sent as WM_COPYDATA (a copy of its UTF-16 characters); the
  // listeners get the address of a std::u16string that lives while they run.
  void NotifyText(int32_t code, std::u16string_view text);
  // Under Lock: snFinished ends the run (and a cancelled one adds "Common"/"E4" to the
  // errors); then every listener, the last registered first.
  void DispatchNotification(int32_t code, intptr_t param);

  // Starts the worker (once; later calls do nothing), and with wait returns when it ended.
  // Raises EInstallerInstallError "DestPath is empty", and for an install the text of
  // DestPathError, before any action runs.
  void Start(bool wait);
  // Terminates the worker and waits for it.
  void FreeThread();
  // Asks the worker to stop and returns at once; the run ends with snFinished as usual.
  void TerminateThread();
  // Whether a notification is being delivered to the listeners now (main thread): a worker
  // may be waiting for it to return.
  bool Dispatching() const { return dispatching_ > 0; }
  // After a successful install: starts the final actions the user ticked (by default only
  // for an automatic update with sfRun) as the non-elevated user.
  void RunFinalActions();
  // The expanded commands RunFinalActions starts, in script order.
  std::vector<std::u16string> FinalActionCommands();

  TZUTIniFile& Settings() { return settings_; }
  const std::u16string& DestPath() const { return destPath_; }
  // A copy of the error list, taken under Lock.
  TZUTStringList Errors() const;
  TSetupMode Mode() const { return mode_; }
  TSetupFlags Flags() const { return flags_; }
  TSetupProductInfo& ProductInfo() { return *productInfo_; }
  TSetupResources& Resources() { return *resources_; }
  TSetupState State() const { return state_; }
  // The hidden message window of the main thread, of the class "TSetup".
  platform::WindowHandle Handle() const { return handle_; }
  TSetupWorker* Thread() const { return thread_.get(); }

private:
  friend void AddError(std::u16string_view text);
  // The language text "Common"/key (english when the language files lack it) with DestPath
  // in place of its %s.
  std::u16string LanguageMessage(std::u16string_view key, std::u16string_view english) const;
  platform::LResult WindowProc(platform::WindowHandle window, uint32_t message,
                               platform::WParam wParam, platform::LParam lParam);
  void ProductDecoded();

  TZUTIniFile settings_;
  std::u16string destPath_;
  TZUTStringList errors_;
  platform::WindowHandle handle_ = 0;
  std::vector<std::shared_ptr<IInstallerNotify>> listeners_;
  mutable std::recursive_mutex lock_;
  TSetupMode mode_ = smInstall;
  TSetupFlags flags_ = 0;
  std::unique_ptr<TSetupProductInfo> productInfo_;
  std::unique_ptr<TSetupResources> resources_;
  TSetupState state_ = ssIdle;
  std::atomic<bool> cancelled_{false};
  int dispatching_ = 0;
  std::unique_ptr<TSetupWorker> thread_;
};

// The setup object of this process; null before it is created.
extern TSetup* SetupInstance;

// Appends text to SetupInstance's error list.
void AddError(std::u16string_view text);
