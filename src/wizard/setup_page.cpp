#include "wizard/setup_page.h"

#include "core/setup.h"
#include "platform/ui/window.h"
#include "toolkit/controls/label.h"
#include "wizard/setup_image.h"
#include "wizard/wizard_theme.h"

#include <algorithm>

namespace {
constexpr std::u16string_view ClassPrefix = u"TSetup";
}

TSetupCustomPage::TSetupCustomPage() {
  SetVisible(false);
}

void TSetupCustomPage::Construct() {
  std::u16string_view name = ClassName();
  if (name.starts_with(ClassPrefix))
    name.remove_prefix(ClassPrefix.size());
  SetName(std::u16string(name));
}

void TSetupCustomPage::UpdateNavigation() {
  if (SetupInstance)
    SetupInstance->Notify(snUpdateNavigation, 0);
}

void TSetupPage::Construct() {
  TSetupCustomPage::Construct();
  CreateControls();
  Localize();
}

namespace {
// Depth-first in creation order: a named control's caption is its string.
void LocalizeTree(const TSetupPage& page, zut::ui::TZUTControl& control) {
  for (const auto& child : control.Children()) {
    if (!child->Name().empty())
      child->SetCaption(page.GetString(child->Name()));
    LocalizeTree(page, *child);
  }
}
} // namespace

void TSetupPage::Localize() {
  Title = GetString(u"Title");
  Description = GetString(u"Description");
  LocalizeTree(*this, *this);
}

std::u16string TSetupPage::GetString(std::u16string_view key) const {
  return Resources().GetString(Name(), key);
}

TZUTIniFile& TSetupPage::Settings() const {
  return SetupInstance->Settings();
}

TSetupResources& TSetupPage::Resources() const {
  return SetupInstance->Resources();
}

zut::ui::TZUTCheckBox& TSetupPage::CreateCheckBox(int left, int top, int width, int height,
                                                  std::u16string name,
                                                  std::function<void()> onClick) {
  auto& box = CreateControl<zut::ui::TZUTCheckBox>(left, top, width, height, std::move(name));
  box.onClick = std::move(onClick);
  return box;
}

zut::ui::TZUTRadioBox& TSetupPage::CreateRadioBox(int left, int top, int width, int height,
                                                  std::u16string name,
                                                  std::function<void()> onClick) {
  auto& box = CreateControl<zut::ui::TZUTRadioBox>(left, top, width, height, std::move(name));
  box.onClick = std::move(onClick);
  return box;
}

zut::ui::TZUTLabel& TSetupPage::CreateLabel(int left, int top, int width, int height,
                                            std::u16string name, bool multiLine) {
  auto& label = CreateControl<zut::ui::TZUTLabel>(left, top, width, height, std::move(name));
  if (multiLine) {
    label.SetLayout(zut::ui::TVertAlign::Top);
    label.SetWordWrap(true);
  }
  label.SetTransparent(true);
  return label;
}

zut::ui::TZUTLabel& TSetupPage::CreateHeaderLabel(int left, int top, int width, int height,
                                                  std::u16string name) {
  auto& label = CreateLabel(left, top, width, height, std::move(name), false);
  label.SetFontSize(11);
  return label;
}

void TSetupPage::OnPaint(zut::ui::Canvas& canvas) {
  canvas.FillRect({0, 0, ClientSize().width, ClientSize().height},
                  WizardPalette().ContentBackground);
}

TSetupCustomPage& TSetupPageList::AddPage(const TSetupPageClass& pageClass) {
  return AddPage(std::unique_ptr<TSetupCustomPage>(pageClass.Create()));
}

TSetupCustomPage& TSetupPageList::AddPage(std::unique_ptr<TSetupCustomPage> page) {
  page->Construct();
  pages_.push_back(page.get());
  owned_.push_back(std::move(page));
  return *pages_.back();
}

int TSetupPageList::IndexOf(const TSetupCustomPage* page) const {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

TSetupCustomPage* TSetupPageList::First() const {
  return pages_.empty() ? nullptr : pages_.front();
}

TSetupCustomPage* TSetupPageList::Last() const {
  return pages_.empty() ? nullptr : pages_.back();
}

TSetupCustomPage* TSetupPageList::FindNext(TSetupCustomPage* page) const {
  const int index = IndexOf(page);
  if (index < 0)
    return nullptr;
  for (int i = index + 1; i < Count(); ++i)
    if (pages_[size_t(i)]->IsAvailable())
      return pages_[size_t(i)];
  return nullptr;
}

TSetupCustomPage* TSetupPageList::FindPrev(TSetupCustomPage* page) const {
  for (int i = IndexOf(page) - 1; i >= 0; --i)
    if (pages_[size_t(i)]->IsAvailable())
      return pages_[size_t(i)];
  return nullptr;
}

bool TSetupPageList::CanMoveNext(TSetupCustomPage* page) const {
  return page && page->CanGoNext() && FindNext(page);
}

bool TSetupPageList::CanMoveBack(TSetupCustomPage* page) const {
  return page && page->CanGoBack() && FindPrev(page);
}

std::unique_ptr<TSetupCustomPage> TSetupPageList::Detach(TSetupCustomPage* page) {
  auto it = std::find_if(owned_.begin(), owned_.end(),
                         [page](const auto& owned) { return owned.get() == page; });
  if (it == owned_.end())
    return nullptr;
  auto detached = std::move(*it);
  owned_.erase(it);
  return detached;
}

void TSetupPageFullScreen::CreateControls() {
  TSetupPage::CreateControls();
  // Chosen once: a later theme switch keeps the picture the page was built with.
  picture_ = LoadSetupImage(Resources(), platform::ui::AppsUseDarkTheme() ? u"wizard_dark.png"
                                                                          : u"wizard_light.png");
  L2 = &CreateLabel(210, 61, 400, 240, u"L2", true);
  L1 = &CreateLabel(210, 22, 400, 50, u"L1", true);
  L1->SetFontSize(11);
}

void TSetupPageFullScreen::OnPaint(zut::ui::Canvas& canvas) {
  TSetupPage::OnPaint(canvas);
  if (!picture_.IsEmpty())
    canvas.DrawImage(picture_, {0, 0, picture_.Width(), picture_.Height()},
                     {0, 0, Scale(188), Scale(435)});
}
