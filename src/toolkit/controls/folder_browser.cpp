#include "toolkit/controls/folder_browser.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/strings.h"
#include "platform/ui/folder_dialog.h"
#include "toolkit/controls/button.h"
#include "toolkit/controls/edit.h"

namespace zut::ui {

namespace {

// At 96 PPI.
constexpr int kPadding = 16;
constexpr int kEditWidth = 420;
constexpr int kEditHeight = 23;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;

TFormOptions BrowserOptions(platform::WindowHandle owner) {
  TFormOptions options;
  options.className = u"TZUTFolderBrowserForm";
  options.caption = FolderBrowserCaptions().title;
  options.owner = owner;
  options.clientSize = {kEditWidth + 2 * kPadding,
                        kPadding + kEditHeight + kPadding + kButtonHeight + kPadding};
  return options;
}

// A folder as the dialogs return it: no trailing delimiter, except for a drive's root.
std::u16string WithoutTrailingDelimiter(std::u16string folder) {
  while (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/') &&
         !(folder.size() == 3 && folder[1] == u':'))
    folder.pop_back();
  return folder;
}

} // namespace

TZUTFolderBrowserCaptions& FolderBrowserCaptions() {
  static TZUTFolderBrowserCaptions captions;
  return captions;
}

bool TZUTShellFolderBrowser::Execute(TZUTForm* owner) {
  const platform::WindowHandle ownerWindow = owner ? owner->Window().Handle() : 0;
  const TZUTFolderBrowserCaptions& captions = FolderBrowserCaptions();
  std::u16string chosen;
  switch (
      platform::ui::ShowFolderDialog(ownerWindow, {captions.title, captions.ok}, Folder, chosen)) {
  case platform::ui::FolderDialogResult::Chosen:
    Folder = std::move(chosen);
    return true;
  case platform::ui::FolderDialogResult::Cancelled:
    return false;
  case platform::ui::FolderDialogResult::Unavailable:
    break;
  }
  TZUTFolderBrowserForm form(Folder, ownerWindow);
  if (form.ShowModal(owner) != mrOk)
    return false;
  Folder = WithoutTrailingDelimiter(form.Path());
  return true;
}

TZUTFolderBrowserForm::TZUTFolderBrowserForm(std::u16string_view start,
                                             platform::WindowHandle owner)
    : TZUTForm(BrowserOptions(owner)) {
  const TZUTFolderBrowserCaptions& captions = FolderBrowserCaptions();
  edit_ = &Add<TZUTEdit>();
  edit_->SetName(u"PathEdit");
  edit_->SetBounds(kPadding, kPadding, kEditWidth, kEditHeight);
  edit_->SetText(start);

  const int top = kPadding + kEditHeight + kPadding;
  TZUTButton& newFolder = Add<TZUTButton>();
  newFolder.SetName(u"bNewFolder");
  newFolder.SetCaption(captions.newFolder);
  newFolder.SetBounds(kPadding, top, kButtonWidth + 24, kButtonHeight);
  newFolder.onClick = [this] { MakeNewFolder(); };

  const int right = kPadding + kEditWidth;
  TZUTButton& ok = Add<TZUTButton>();
  ok.SetName(u"bOk");
  ok.SetCaption(captions.ok);
  ok.SetBounds(right - 2 * kButtonWidth - kButtonGap, top, kButtonWidth, kButtonHeight);
  ok.SetDefault(true);
  // Without a path there is nothing to confirm; the dialog stays.
  ok.onClick = [this] {
    if (!Path().empty())
      SetModalResult(mrOk);
  };

  TZUTButton& cancel = Add<TZUTButton>();
  cancel.SetName(u"bCancel");
  cancel.SetCaption(captions.cancel);
  cancel.SetBounds(right - kButtonWidth, top, kButtonWidth, kButtonHeight);
  cancel.SetModalResult(mrCancel);
  cancel.SetCancel(true);

  FocusControl(edit_);
}

std::u16string TZUTFolderBrowserForm::Path() const {
  return zut::Trim(edit_->Text());
}

bool TZUTFolderBrowserForm::MakeNewFolder() {
  const std::u16string parent = zut::IncludeTrailingDelimiter(Path());
  if (parent.empty() || !zut::DirectoryExists(parent))
    return false;
  const std::u16string& name = FolderBrowserCaptions().newFolder;
  std::u16string folder = parent + name;
  for (int i = 2; zut::DirectoryExists(folder) || zut::FileExists(folder); ++i)
    folder = parent + name + u" (" + zut::IntToStr(i) + u")";
  if (!zut::ForceDirectories(folder))
    return false;
  edit_->SetText(folder);
  return true;
}

} // namespace zut::ui
