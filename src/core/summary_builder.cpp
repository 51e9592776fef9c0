// The summary text of the ready-to-install page.
#include "core/summary_builder.h"

#include "ZUT/Base/access_key.h"
#include "core/setup_action.h"

void TSetupSummaryBuilder::AddHeading(std::u16string_view text) {
  pendingHeading_ = text;
}

// The keyed texts are the captions of the pages' boxes and headings: their access-key markers
// do not belong in the summary's plain text.
void TSetupSummaryBuilder::AddHeading(std::u16string_view section, std::u16string_view key) {
  AddHeading(zut::ParseAccessKey(TSetupPersistent::LanguageString(section, key)).text);
}

void TSetupSummaryBuilder::AddLine(std::u16string_view text) {
  if (!pendingHeading_.empty()) {
    if (!text_.empty())
      text_ += u"\r\n";
    text_ += pendingHeading_;
    text_ += u"\r\n";
    pendingHeading_.clear();
  }
  text_ += text;
  text_ += u"\r\n";
}

void TSetupSummaryBuilder::AddLine(std::u16string_view section, std::u16string_view key) {
  AddLine(zut::ParseAccessKey(TSetupPersistent::LanguageString(section, key)).text);
}
