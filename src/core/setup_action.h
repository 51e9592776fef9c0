// The steps of a run: every install, update and uninstall step is a TSetupAction run once, in
// the product's order, on the setup thread. TSetupPersistent gives actions and update tasks
// read access to the setup object's parts.
//
// Threading: Execute, SetProgress and SetStatus run on the setup thread; BuildSummary and
// Terminate on the main thread. SetProgress and SetStatus end in synchronous notifications
// and return only after the main thread has delivered them. Progress may be read from any
// thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TSetupAction;
class TSetupProductInfo;
class TSetupResources;
class TSetupScript;
class TSetupScriptFile;
class TSetupSummaryBuilder;
class TZUTIniFile;

// The constructor of a class reference (TSetupActionClass::Create).
template <class T> std::unique_ptr<TSetupAction> NewSetupAction() {
  return std::make_unique<T>();
}

class TSetupPersistent {
public:
  virtual ~TSetupPersistent() = default;

  static TSetupProductInfo& ProductInfo();
  static TSetupResources& Resources();
  static TZUTIniFile& Settings();
  static const TSetupScript& Script();
  // The language string with its variables expanded; empty when missing.
  static std::u16string LanguageString(std::u16string_view section, std::u16string_view key);
};

class TSetupAction : public TSetupPersistent {
public:
  using TProgressEvent = std::function<void(TSetupAction& sender)>;

  TSetupAction() = default;
  TSetupAction(const TSetupAction&) = delete;
  TSetupAction& operator=(const TSetupAction&) = delete;

  // The action's job. Failure is reported only by raising.
  virtual void Execute() = 0;
  // Adds the action's lines to the ready-to-install page's summary.
  virtual void BuildSummary(TSetupSummaryBuilder& builder);
  // Called on the main thread while this is the current action of a run being cancelled.
  virtual void Terminate();

  // Execute, then 100 percent; an exception skips the 100.
  void Run();
  int32_t Progress() const { return progress_.load(std::memory_order_relaxed); }
  // Reports only changes.
  void SetProgress(int32_t percent);

  TProgressEvent OnProgress;

  // Copies the running executable to folder + "Uninstall.exe", writes the uninstall data
  // beside it listing the components' targets, and registers the product unless portable.
  static void WriteUninstallData(std::u16string_view folder,
                                 const std::vector<const TSetupScriptFile*>& components);

protected:
  void SetStatus(std::u16string_view text);
  static std::u16string GetString(std::u16string_view section, std::u16string_view key);
  static std::u16string GetCommonString(std::u16string_view key);
  // A "Common" string that older language files may lack: fallback (English) stands in.
  static std::u16string GetCommonString(std::u16string_view key, std::u16string_view fallback);
  static void ExtractComponent(const TSetupScriptFile& entry);
  static void ForceFolder(std::u16string_view folder);

private:
  std::atomic<int32_t> progress_{0};
};

// The actions of one run in execution order; owns them.
class TSetupActionList {
public:
  void Add(std::unique_ptr<TSetupAction> action) { items_.push_back(std::move(action)); }
  int Count() const { return static_cast<int>(items_.size()); }
  TSetupAction& Items(int index) const { return *items_.at(index); }
  // The integer mean of the actions' percentages, cut off; 0 for no actions.
  int32_t AverageProgress() const;

private:
  std::vector<std::unique_ptr<TSetupAction>> items_;
};
