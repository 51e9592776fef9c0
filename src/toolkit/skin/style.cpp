#include "toolkit/skin/style.h"

#include "ZUT/Base/strings.h"

#include <algorithm>

TZUTStyle::TZUTStyle(TZUTStyleEntries colors, TZUTStyleEntries fonts, TZUTStyleEntries integers,
                     TZUTStyleEntries margins, TZUTStyleEntries textures,
                     TZUTCustomResourceCollection* collection)
    : collection_(collection) {
  // The tables are filled before anything resolves, so that one pass links them all.
  resolving_ = true;
  Fill(colors_, colors, this);
  Fill(fonts_, fonts, this);
  Fill(integers_, integers, this);
  Fill(margins_, margins, this);
  Fill(textures_, textures, this);
  resolving_ = false;
  Listen();
  Resolve();
}

TZUTStyle::~TZUTStyle() {
  if (listening_)
    listening_->RemoveListener(this);
}

template <class T>
void TZUTStyle::Fill(std::vector<std::unique_ptr<T>>& table, TZUTStyleEntries entries,
                     TZUTStyle* owner) {
  int size = 0;
  for (const auto& entry : entries)
    size = std::max(size, entry.first + 1);
  table.resize(static_cast<size_t>(size));
  for (auto& resource : table)
    resource = std::make_unique<T>(owner);
  for (const auto& entry : entries)
    table[static_cast<size_t>(entry.first)]->SetDefaultID(std::u16string(entry.second));
}

namespace {
template <class T> T& At(const std::vector<std::unique_ptr<T>>& table, int index) {
  if (index < 0 || static_cast<size_t>(index) >= table.size())
    throw EInvalidOperation(u"The style has no resource at index " + zut::IntToStr(index));
  return *table[static_cast<size_t>(index)];
}
} // namespace

TZUTResourceColor& TZUTStyle::Colors(int index) const {
  return At(colors_, index);
}
TZUTResourceFont& TZUTStyle::Fonts(int index) const {
  return At(fonts_, index);
}
TZUTResourceInteger& TZUTStyle::Integers(int index) const {
  return At(integers_, index);
}
TZUTResourceMargins& TZUTStyle::Margins(int index) const {
  return At(margins_, index);
}
TZUTResourceTexture& TZUTStyle::Textures(int index) const {
  return At(textures_, index);
}

void TZUTStyle::SetCollection(TZUTCustomResourceCollection* collection) {
  if (collection == collection_)
    return;
  collection_ = collection;
  Listen();
  Resolve();
}

void TZUTStyle::SetControlCollection(TZUTCustomResourceCollection* collection) {
  if (collection == controlCollection_)
    return;
  controlCollection_ = collection;
  Listen();
  Resolve();
}

TZUTCustomResourceCollection& TZUTStyle::ActiveCollection() {
  if (collection_)
    return *collection_;
  if (controlCollection_)
    return *controlCollection_;
  return TZUTRootResourceCollection::Instance();
}

void TZUTStyle::Listen() {
  TZUTCustomResourceCollection* active = &ActiveCollection();
  if (active == listening_)
    return;
  if (listening_)
    listening_->RemoveListener(this);
  listening_ = active;
  listening_->AddListener(this);
}

void TZUTStyle::SetTargetPpi(int ppi) {
  ppi = std::clamp(ppi, 96, 480);
  if (ppi == ppi_)
    return;
  ppi_ = ppi;
  if (OnChanged)
    OnChanged();
}

void TZUTStyle::Resolve() {
  resolving_ = true;
  auto resolveAll = [](auto& table) {
    for (auto& resource : table)
      resource->Resolve();
  };
  resolveAll(colors_);
  resolveAll(fonts_);
  resolveAll(integers_);
  resolveAll(margins_);
  resolveAll(textures_);
  resolving_ = false;
  if (OnChanged)
    OnChanged();
}

TZUTResource* TZUTStyle::FindLinkTarget(std::u16string_view id, TZUTResourceKind kind,
                                        const TZUTResource* asking) {
  return ActiveCollection().GetResource(id, kind, asking);
}

void TZUTStyle::ResourceChanged(TZUTResource&) {
  // One notice for a whole pass of Resolve, not one per resource.
  if (!resolving_ && OnChanged)
    OnChanged();
}

void TZUTStyle::ResourceCollectionChanged(TZUTCustomResourceCollection&) {
  Resolve();
}

void TZUTStyle::ResourceCollectionDestroyed(TZUTCustomResourceCollection& collection) {
  if (listening_ == &collection)
    listening_ = nullptr;
  if (collection_ == &collection)
    collection_ = nullptr;
  if (controlCollection_ == &collection)
    controlCollection_ = nullptr;
}

TZUTStyleLabel::TZUTStyleLabel(TZUTCustomResourceCollection* collection)
    : TZUTStyle({{0, u"Labels.Colors.Background"},
                 {1, u"Labels.Colors.TextHyperlink"},
                 {2, u"Labels.Colors.Line1"},
                 {3, u"Labels.Colors.Line2"},
                 {4, u"Labels.Colors.TextShadow"},
                 {5, u"Labels.Colors.Text"},
                 {6, u"Labels.Colors.TextDisabled"}},
                {{0, u"Common.Fonts.Default"}}, {}, {}, {}, collection) {}

TZUTStyleFormattedLabel::TZUTStyleFormattedLabel(TZUTCustomResourceCollection* collection)
    : TZUTStyle({{0, u"Common.Colors.Border1"},
                 {1, u"Common.Colors.Border2"},
                 {2, u"Labels.Colors.Background"},
                 {3, u"Labels.Colors.Background"},
                 {4, u"Labels.Colors.Text"},
                 {5, u"Labels.Colors.TextDisabled"},
                 {10, u"Labels.Colors.TextHyperlink"}},
                {{0, u"Common.Fonts.Default"}}, {}, {}, {}, collection) {}

TZUTStyleEdit::TZUTStyleEdit(TZUTCustomResourceCollection* collection)
    : TZUTStyle({{0, u"EditBox.Colors.Border"},
                 {1, u"EditBox.Colors.BorderFocused"},
                 {2, u"EditBox.Colors.Content"},
                 {3, u"EditBox.Colors.ContentDisabled"},
                 {4, u"EditBox.Colors.Text"},
                 {5, u"EditBox.Colors.TextDisabled"}},
                {{0, u"Common.Fonts.Default"}}, {}, {}, {{0, u"EditBox.Textures.Button"}},
                collection) {}
