// The action base: progress, status, and the services actions share.
#include "core/setup_action.h"

#include "core/extract_helper.h"
#include "core/setup.h"
#include "core/setup_product_info.h"
#include "core/setup_resources.h"
#include "core/setup_thread.h"

namespace {

// The setup object starts its worker through this class reference. Registered here because
// every program that has actions links this unit.
const bool threadRegistered = (SetupThreadClass = &TSetupThread::CreateForSetup, true);

// The helper has no state of its own, so one serves every run of the process.
TSetupExtractHelper& ExtractHelper() {
  static TSetupExtractHelper helper;
  return helper;
}

} // namespace

TSetupProductInfo& TSetupPersistent::ProductInfo() {
  return SetupInstance->ProductInfo();
}
TSetupResources& TSetupPersistent::Resources() {
  return SetupInstance->Resources();
}
TZUTIniFile& TSetupPersistent::Settings() {
  return SetupInstance->Settings();
}
const TSetupScript& TSetupPersistent::Script() {
  return Resources().Script();
}

std::u16string TSetupPersistent::LanguageString(std::u16string_view section,
                                                std::u16string_view key) {
  return Resources().GetString(section, key);
}

void TSetupAction::BuildSummary(TSetupSummaryBuilder&) {}

void TSetupAction::Terminate() {}

void TSetupAction::Run() {
  Execute();
  SetProgress(100);
}

void TSetupAction::SetProgress(int32_t percent) {
  if (progress_.exchange(percent, std::memory_order_relaxed) == percent)
    return;
  if (OnProgress)
    OnProgress(*this);
}

void TSetupAction::SetStatus(std::u16string_view text) {
  SetupInstance->NotifyText(snStatusText, text);
}

std::u16string TSetupAction::GetString(std::u16string_view section, std::u16string_view key) {
  return LanguageString(section, key);
}

std::u16string TSetupAction::GetCommonString(std::u16string_view key) {
  return GetString(u"Common", key);
}

std::u16string TSetupAction::GetCommonString(std::u16string_view key,
                                             std::u16string_view fallback) {
  return Resources().GetString(u"Common", key, fallback);
}

void TSetupAction::ExtractComponent(const TSetupScriptFile& entry) {
  ExtractHelper().ExtractFile(entry);
}

void TSetupAction::ForceFolder(std::u16string_view folder) {
  ExtractHelper().ForceFolder(folder);
}

int32_t TSetupActionList::AverageProgress() const {
  if (items_.empty())
    return 0;
  int64_t sum = 0;
  for (const auto& action : items_)
    sum += action->Progress();
  return static_cast<int32_t>(sum / static_cast<int64_t>(items_.size()));
}
