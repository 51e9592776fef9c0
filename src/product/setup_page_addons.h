// The add-ons page of Russian interactive runs: the offer described by "addons.ini" of the setup
// package, with its picture, two texts (the page's format strings filled with the offer's
// values; they may carry links) and three boxes whose states the add-ons action reads from
// "Common".
//
// Threading: main thread only.
#pragma once

#include "ZUT/Base/string_list.h"
#include "platform/ui/image.h"
#include "toolkit/controls/formatted_label.h"
#include "wizard/setup_page.h"

#include <memory>

class TSetupPageAddons : public TSetupPage {
public:
  // Reads "addons.ini" and the picture it names ("I0"); a missing file raises the packages'
  // "Cannot locate" error, so the page exists only where the offer is complete.
  TSetupPageAddons();
  std::u16string_view ClassName() const override { return u"TSetupPageAddons"; }

  void CreateControls() override;
  void Localize() override;
  // The boxes from "Common" (ticked when missing), then stored: once the page has been seen
  // all three values are present.
  void Prepare() override;
  void OnPaint(zut::ui::Canvas& canvas) override;

  zut::ui::TZUTFormattedLabel* Text1 = nullptr;
  zut::ui::TZUTFormattedLabel* Text2 = nullptr;
  zut::ui::TZUTCheckBox* CB2 = nullptr;
  zut::ui::TZUTCheckBox* CB3 = nullptr;
  zut::ui::TZUTCheckBox* CB1 = nullptr;

private:
  void Store();

  std::unique_ptr<TZUTStringList> addons_;
  platform::ui::Image image_;
};
