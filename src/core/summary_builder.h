// The text of the ready-to-install page's summary: every action of a run adds its own lines
// under a heading, and a heading that never receives a line is dropped.
//
// Used on the main thread only, by one caller at a time.
#pragma once

#include <string>
#include <string_view>

class TSetupSummaryBuilder {
public:
  // The text becomes the pending heading, replacing one that has received no line yet.
  void AddHeading(std::u16string_view text);
  // The same with the language string of section and key.
  void AddHeading(std::u16string_view section, std::u16string_view key);
  // Writes the pending heading (after an empty line when text precedes it), then the line.
  void AddLine(std::u16string_view text);
  void AddLine(std::u16string_view section, std::u16string_view key);

  const std::u16string& ToString() const { return text_; }

private:
  std::u16string text_;
  std::u16string pendingHeading_;
};
