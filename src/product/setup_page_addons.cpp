#include "product/setup_page_addons.h"

#include "ZUT/Base/format.h"
#include "core/setup.h"
#include "wizard/setup_image.h"

TSetupPageAddons::TSetupPageAddons()
    : addons_(SetupInstance->Resources().LoadStrings(u"addons.ini")),
      image_(LoadSetupImage(SetupInstance->Resources(), addons_->Values(u"I0"))) {}

void TSetupPageAddons::CreateControls() {
  TSetupPage::CreateControls();
  CreateHeaderLabel(40, 30, 300, 40, u"L0").SetWordWrap(true);
  // Created in the order the page's fields hold them; the tab order follows the screen.
  CB1 = &CreateCheckBox(60, 100, 500, 17, u"CB1", [this] { Store(); });
  CB2 = &CreateCheckBox(60, 120, 500, 17, u"CB2", [this] { Store(); });
  CB3 = &CreateCheckBox(60, 140, 500, 17, u"CB3", [this] { Store(); });
  for (zut::ui::TZUTFormattedLabel** text : {&Text1, &Text2}) {
    *text = &CreateControl<zut::ui::TZUTFormattedLabel>(
        40, text == &Text1 ? 280 : 310, text == &Text1 ? 500 : 550, text == &Text1 ? 20 : 50);
    (*text)->SetBorders(false);
    (*text)->SetTransparent(true);
    (*text)->SetWordWrap(true);
  }
}

void TSetupPageAddons::Localize() {
  TSetupPage::Localize();
  Text1->SetCaption(zut::Format(GetString(u"L1"), {addons_->Values(u"L0")}));
  Text2->SetCaption(
      zut::Format(GetString(u"L2"), {addons_->Values(u"L1"), addons_->Values(u"L2")}));
}

void TSetupPageAddons::Prepare() {
  TSetupPage::Prepare();
  CB1->SetChecked(Settings().ReadBool(u"Common", u"AddonsViewer", true));
  CB3->SetChecked(Settings().ReadBool(u"Common", u"AddonsShortcuts", true));
  CB2->SetChecked(Settings().ReadBool(u"Common", u"AddonsExtensions", true));
  Store();
}

void TSetupPageAddons::Store() {
  Settings().WriteBool(u"Common", u"AddonsViewer", CB1->Checked());
  Settings().WriteBool(u"Common", u"AddonsExtensions", CB2->Checked());
  Settings().WriteBool(u"Common", u"AddonsShortcuts", CB3->Checked());
}

void TSetupPageAddons::OnPaint(zut::ui::Canvas& canvas) {
  TSetupPage::OnPaint(canvas);
  if (image_.IsEmpty())
    return;
  const int width = Scale(image_.Width()), height = Scale(image_.Height());
  const int right = ClientSize().width - Scale(10);
  canvas.DrawImage(image_, {0, 0, image_.Width(), image_.Height()},
                   {right - width, 0, right, height});
}
