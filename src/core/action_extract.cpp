// Extraction of the product's files.
#include "core/action_extract.h"

#include "ZUT/Base/strings.h"
#include "core/setup.h"
#include "core/setup_resources.h"
#include "core/setup_script.h"

std::vector<const TSetupScriptFile*> TSetupActionExtract::FilteredComponents() {
  const std::u16string family = Resources().GetLanguageFamily();
  const TSetupScriptGroup& components = Script().Components;
  std::vector<const TSetupScriptFile*> result;
  for (int i = 0; i < components.Count(); ++i) {
    const TSetupScriptFile& entry = components.Items(i);
    if (entry.LangFamily.empty() || zut::SameTextLocale(entry.LangFamily, family))
      result.push_back(&entry);
  }
  return result;
}

void TSetupActionExtract::Execute() {
  SetStatus(GetCommonString(u"A4"));
  const std::vector<const TSetupScriptFile*> components = FilteredComponents();
  const auto count = static_cast<int64_t>(components.size());
  for (int64_t i = 0; i < count; ++i) {
    // Announced before the file is written, so that the bar shows what is being copied.
    SetProgress(static_cast<int32_t>((i + 1) * 100 / count));
    ExtractComponent(*components[static_cast<size_t>(i)]);
  }
  SetStatus(GetCommonString(u"A7"));
  WriteUninstallData(SetupInstance->DestPath(), components);
}
