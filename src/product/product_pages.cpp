#include "product/product_pages.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/strings.h"
#include "core/setup.h"
#include "product/product_info_kova.h"
#include "toolkit/controls/folder_browser.h"
#include "toolkit/controls/form.h"

using zut::ui::TZUTValidationLabel;

namespace {

TSetup& Setup() {
  return *SetupInstance;
}

TSetupProductInfo& Product() {
  return SetupInstance->ProductInfo();
}

} // namespace

// --- Setup page --------------------------------------------------------------------------------

void TSetupPageSetup::CreateControls() {
  TSetupPage::CreateControls();
  // First, so that every other control lies above it for the mouse.
  warningArea_ = &Add<zut::ui::TZUTControl>();
  warningArea_->SetMargins({40, 20, 40, 20});
  warningArea_->SetAlign(zut::ui::TAlign::alClient);
  zut::ui::TZUTLabel& folderHeading = CreateHeaderLabel(40, 30, 540, 20, u"LB1");
  PathEdit = &CreateControl<zut::ui::TZUTEdit>(60, 70, 540, 21, u"PathEdit");
  // The heading's access key takes the keyboard to the folder it names.
  folderHeading.SetFocusControl(PathEdit);
  zut::ui::TZUTEditButton& browse = PathEdit->AddButton(GetString(u"Browse"));
  browse.SetBounds(0, 0, 100, 0);
  PathEdit->onButtonClick = [this](int) { Browse(); };
  PathEdit->onChange = [this] { PathTyped(); };
  CB1 = &CreateCheckBox(60, 100, 540, 17, u"CB1", [this] { UpdateOrBackupClicked(); });
  CB4 = &CreateCheckBox(60, 120, 540, 17, u"CB4", [this] { UpdateOrBackupClicked(); });
  CreateHeaderLabel(40, 150, 540, 20, u"LB2");
  CB3 = &CreateRadioBox(60, 190, 540, 16, u"CB3", [this] { ModeClicked(); });
  CreateLabel(79, 212, 500, 48, u"CB3Hint", true).SetEnabled(false);
  CB2 = &CreateRadioBox(60, 248, 540, 16, u"CB2", [this] { ModeClicked(); });
}

void TSetupPageSetup::Localize() {
  TSetupPage::Localize();
  // The edit's own language keys, should the library's language file carry them.
  PathEdit->LocalizeButtons(PathEdit->Name());
}

void TSetupPageSetup::Prepare() {
  Refresh();
}

bool TSetupPageSetup::CanGoNext() {
  return !Setup().DestPath().empty() && Setup().DestPathError().empty();
}

std::u16string TSetupPageSetup::BrowsedDestination(std::u16string_view folder,
                                                   std::u16string_view name) {
  const std::u16string withDelimiter = zut::IncludeTrailingDelimiter(folder);
  const std::u16string last =
      zut::ExtractName(std::u16string_view(withDelimiter).substr(0, withDelimiter.size() - 1));
  if (zut::SameTextLocale(last, name))
    return withDelimiter;
  return withDelimiter + std::u16string(name);
}

void TSetupPageSetup::PathTyped() {
  // Only a user types, into an edit on the screen: the edit reports its text when its field is
  // made as well, before the page is first prepared. Text put there by Refresh equals DestPath
  // and changes nothing.
  if (!PathEdit->IsShowing())
    return;
  const std::u16string text = PathEdit->Text();
  if (text == Setup().DestPath())
    return;
  typing_ = true;
  try {
    Setup().SetDestPath(text);
    FollowInstalledMode();
    Refresh();
  } catch (...) {
    typing_ = false;
    throw;
  }
  typing_ = false;
}

void TSetupPageSetup::Browse() {
  zut::ui::TZUTShellFolderBrowser browser;
  browser.Folder = Setup().DestPath();
  if (!browser.Execute(Form()))
    return;
  const std::u16string path = BrowsedDestination(browser.Folder, Product().GetName());
  if (path == Setup().DestPath())
    return;
  Setup().SetDestPath(path);
  FollowInstalledMode();
  Refresh();
}

void TSetupPageSetup::UpdateOrBackupClicked() {
  Setup().SetFlag(sfNoBackup, !CB4->Checked());
  // The setup object drops the flag again when the copy cannot be updated.
  Setup().SetFlag(sfUpdate, CB1->Checked());
  FollowInstalledMode();
  Refresh();
}

void TSetupPageSetup::ModeClicked() {
  const bool portable = CB3->Checked();
  if (!portable && zut::SameTextLocale(Setup().DestPath(), Product().GetDefaultPortablePath()))
    Setup().SetDestPath(Product().GetDefaultPath());
  // Program Files is never a portable destination.
  if (portable && Setup().IsProgramFilesPath())
    Setup().SetDestPath(Product().GetDefaultPortablePath());
  Setup().SetFlag(sfPortable, portable);
  Refresh();
}

void TSetupPageSetup::FollowInstalledMode() {
  if (Setup().HasFlag(sfUpdate))
    Setup().SetFlag(sfPortable, Product().IsInstalledPortable());
}

void TSetupPageSetup::Refresh() {
  TSetup& setup = Setup();
  TSetupProductInfo& product = Product();
  UpdateNavigation();
  if (!typing_)
    PathEdit->SetText(setup.DestPath());

  const bool update = setup.HasFlag(sfUpdate);
  CB1->SetChecked(update);
  CB1->SetVisible(product.CanUpdate());
  CB4->SetChecked(!setup.HasFlag(sfNoBackup));
  CB4->SetVisible(update);

  const bool chosen = update ? product.IsInstalledPortable() : setup.HasFlag(sfPortable);
  const bool portable = chosen && !setup.IsProgramFilesPath();
  CB3->SetChecked(portable);
  CB2->SetChecked(!portable);
  CB3->SetEnabled(!update);
  CB2->SetEnabled(!update);

  for (TZUTValidationLabel* warning : Warnings)
    warningArea_->RemoveChild(*warning);
  Warnings.clear();
  // A folder the setup refuses would only fail once the install has started, with no way back
  // to this page: it is named here instead of the warnings, which it makes moot, and Next stays
  // disabled.
  const std::u16string error = setup.DestPath().empty() ? std::u16string() : setup.DestPathError();
  if (!error.empty()) {
    AddWarning(error, TZUTValidationLabel::TIcon::Error);
    return;
  }
  if (update)
    AddWarning(GetString(u"W1"), TZUTValidationLabel::TIcon::Warning);
  std::u16string elsewhere;
  if (!update && (product.GetInstalledVersion() > 0 ||
                  (!setup.HasFlag(sfPortable) && TProductInfoKOVA::FindInstallation(elsewhere))))
    AddWarning(GetString(u"W3"), TZUTValidationLabel::TIcon::Warning);
}

void TSetupPageSetup::AddWarning(std::u16string text, TZUTValidationLabel::TIcon icon) {
  TZUTValidationLabel& warning = warningArea_->Add<TZUTValidationLabel>();
  warning.SetIcon(icon);
  warning.SetFontStyle(platform::ui::FontBold);
  warning.SetWordWrap(true);
  warning.SetTransparent(true);
  warning.SetMargins({3, 3, 3, 3});
  warning.SetAlign(zut::ui::TAlign::alBottom);
  warning.SetAutoSize(true);
  warning.SetCaption(std::move(text));
  Warnings.push_back(&warning);
}

// --- Integration page --------------------------------------------------------------------------

namespace {
constexpr std::u16string_view Integration = u"Integration";
} // namespace

void TSetupPageIntegration::CreateControls() {
  TSetupPage::CreateControls();
  const auto store = [this] { Store(); };
  CreateHeaderLabel(40, 30, 540, 20, u"LB1");
  CB1 = &CreateCheckBox(60, 70, 540, 16, u"CB1", store);
  CB2 = &CreateCheckBox(60, 90, 540, 16, u"CB2", store);
  CreateHeaderLabel(40, 120, 540, 20, u"LB2");
  CB4 = &CreateCheckBox(60, 160, 540, 16, u"CB4", store);
  CreateLabel(79, 180, 540, 48, u"CB4Hint", true).SetEnabled(false);
  CB3 = &CreateCheckBox(60, 230, 540, 16, u"CB3", store);
  CB5 = &CreateCheckBox(60, 250, 540, 16, u"CB5", store);
}

bool TSetupPageIntegration::IsAvailable() {
  return !Setup().HasFlag(sfPortable) && !Setup().HasFlag(sfUpdate);
}

void TSetupPageIntegration::Prepare() {
  const bool byDefault = !Setup().HasFlag(sfPortable);
  const TZUTIniFile& settings = Settings();
  CB1->SetChecked(settings.ReadBool(Integration, u"ShortcutDesktop", byDefault));
  CB2->SetChecked(settings.ReadBool(Integration, u"ShortcutStartMenu", byDefault));
  CB3->SetChecked(settings.ReadBool(Integration, u"AssociateWithFiles", byDefault));
  CB4->SetChecked(settings.ReadBool(Integration, u"IntegrateToWindows", byDefault));
  CB5->SetChecked(settings.ReadBool(Integration, u"RegisterContextMenu", byDefault));
}

void TSetupPageIntegration::Store() {
  TZUTIniFile& settings = Settings();
  settings.WriteBool(Integration, u"ShortcutDesktop", CB1->Checked());
  settings.WriteBool(Integration, u"ShortcutStartMenu", CB2->Checked());
  settings.WriteBool(Integration, u"AssociateWithFiles", CB3->Checked());
  settings.WriteBool(Integration, u"IntegrateToWindows", CB4->Checked());
  settings.WriteBool(Integration, u"RegisterContextMenu", CB5->Checked());
}

// --- Uninstall options page --------------------------------------------------------------------

void TSetupPageUninstallParams::CreateControls() {
  TSetupPage::CreateControls();
  const auto store = [this] { Store(); };
  CB1 = &CreateCheckBox(44, 40, 480, 17, u"CB1", store);
  CB2 = &CreateCheckBox(44, 65, 480, 17, u"CB2", store);
}

void TSetupPageUninstallParams::Prepare() {
  CB1->SetChecked(Settings().ReadBool(u"Common", u"RemoveBackups", false));
  CB2->SetChecked(Settings().ReadBool(u"Common", u"RemoveContent", false));
}

void TSetupPageUninstallParams::Store() {
  Settings().WriteBool(u"Common", u"RemoveBackups", CB1->Checked());
  Settings().WriteBool(u"Common", u"RemoveContent", CB2->Checked());
}
