#include "toolkit/skin/resource_collection.h"

#include "ZUT/Base/format.h"
#include "ZUT/Base/os_version.h"
#include "ZUT/Base/strings.h"
#include "platform/resources.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::u16string_view rootClassName = u"TZUTRootResourceCollectionImpl";
constexpr std::u16string_view resourcePrefix = u"Resource.";

std::unique_ptr<TZUTResource> NewResource(std::u16string_view className, TZUTResourceOwner* owner) {
  if (className == u"TZUTResourceColor")
    return std::make_unique<TZUTResourceColor>(owner, claNull);
  if (className == u"TZUTResourceFont")
    return std::make_unique<TZUTResourceFont>(owner);
  if (className == u"TZUTResourceTexture")
    return std::make_unique<TZUTResourceTexture>(owner);
  if (className == u"TZUTResourceMargins")
    return std::make_unique<TZUTResourceMargins>(owner);
  if (className == u"TZUTResourceInteger")
    return std::make_unique<TZUTResourceInteger>(owner);
  return nullptr;
}

[[noreturn]] void StreamFault(std::u16string_view what) {
  throw EZUTComponentStreamError(u"Invalid resource collection: " + std::u16string(what));
}

} // namespace

// Item

TZUTResourceCollectionItem::~TZUTResourceCollectionItem() = default;

void TZUTResourceCollectionItem::SetID(std::u16string id) {
  if (id == id_)
    return;
  std::u16string old = std::move(id_);
  id_ = std::move(id);
  collection_->ItemIDChanged(*this, old);
}

std::u16string_view TZUTResourceCollectionItem::ResourceClassName() const {
  return resource_ ? resource_->ClassName() : std::u16string_view();
}

void TZUTResourceCollectionItem::SetResourceClassName(std::u16string_view name) {
  std::unique_ptr<TZUTResource> resource = NewResource(name, this);
  if (!resource)
    resource = NewResource(u"TZUTResource" + std::u16string(name), this);
  if (!resource)
    throw EInvalidCast(zut::Format(u"The %s is not valid resource", {name}));
  resource_ = std::move(resource);
  collection_->Changed();
}

TZUTResource* TZUTResourceCollectionItem::FindLinkTarget(std::u16string_view id,
                                                         TZUTResourceKind kind,
                                                         const TZUTResource* asking) {
  return collection_->GetResource(id, kind, asking);
}

void TZUTResourceCollectionItem::ResourceChanged(TZUTResource&) {
  collection_->Changed();
}

// Collection

TZUTCustomResourceCollection::~TZUTCustomResourceCollection() {
  std::vector<TZUTResourceCollectionListener*> listeners = listeners_;
  listeners_.clear();
  for (TZUTResourceCollectionListener* listener : listeners)
    listener->ResourceCollectionDestroyed(*this);
  ++updateCount_; // no notices while the items go
  items_.clear();
}

TZUTResourceCollectionItem& TZUTCustomResourceCollection::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EInvalidOperation(u"List index out of bounds (" + zut::IntToStr(index) + u")");
  return *items_[static_cast<size_t>(index)];
}

TZUTResourceCollectionItem& TZUTCustomResourceCollection::Add() {
  items_.push_back(std::make_unique<TZUTResourceCollectionItem>(*this));
  Changed();
  return *items_.back();
}

void TZUTCustomResourceCollection::Delete(int index) {
  Items(index);
  BeginUpdate();
  std::unique_ptr<TZUTResourceCollectionItem> removed = std::move(items_[size_t(index)]);
  items_.erase(items_.begin() + index);
  RemapID(removed->ID());
  removed.reset();
  changed_ = true;
  EndUpdate();
}

void TZUTCustomResourceCollection::Clear() {
  BeginUpdate();
  items_.clear();
  map_.clear();
  changed_ = true;
  EndUpdate();
}

void TZUTCustomResourceCollection::RemapID(const std::u16string& id) {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if ((*it)->ID() == id) {
      map_[id] = it->get();
      return;
    }
  map_.erase(id);
}

void TZUTCustomResourceCollection::ItemIDChanged(TZUTResourceCollectionItem& item,
                                                 const std::u16string& oldId) {
  // The old identifier goes to the last other item that carries it; the new one to this item,
  // the one set last.
  auto old = map_.find(oldId);
  if (old != map_.end() && old->second == &item)
    RemapID(oldId);
  if (!item.ID().empty())
    map_[item.ID()] = &item;
  Changed();
}

TZUTResourceCollectionItem* TZUTCustomResourceCollection::FindItem(std::u16string_view id) const {
  auto it = map_.find(std::u16string(id));
  return it == map_.end() ? nullptr : it->second;
}

TZUTResource* TZUTCustomResourceCollection::GetResource(std::u16string_view id,
                                                        TZUTResourceKind kind,
                                                        const TZUTResource* asking) const {
  if (TZUTResourceCollectionItem* item = FindItem(id)) {
    TZUTResource* resource = item->Resource();
    if (resource && resource->Kind() == kind && resource != asking)
      return resource;
  }
  return GetFallbackResource(id, kind, asking);
}

TZUTResource* TZUTCustomResourceCollection::GetFallbackResource(std::u16string_view,
                                                                TZUTResourceKind,
                                                                const TZUTResource*) const {
  return nullptr;
}

void TZUTCustomResourceCollection::BeginUpdate() {
  ++updateCount_;
}

void TZUTCustomResourceCollection::EndUpdate() {
  if (updateCount_ == 0 || --updateCount_ > 0 || !changed_)
    return;
  ++updateCount_;
  ResolveItems();
  --updateCount_;
  changed_ = false;
  std::vector<TZUTResourceCollectionListener*> listeners = listeners_;
  for (TZUTResourceCollectionListener* listener : listeners)
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
      listener->ResourceCollectionChanged(*this);
}

void TZUTCustomResourceCollection::Changed() {
  BeginUpdate();
  changed_ = true;
  EndUpdate();
}

void TZUTCustomResourceCollection::ResolveItems() {
  for (const auto& item : items_)
    if (TZUTResource* resource = item->Resource())
      resource->Resolve();
}

void TZUTCustomResourceCollection::AddListener(TZUTResourceCollectionListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void TZUTCustomResourceCollection::RemoveListener(TZUTResourceCollectionListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TZUTCustomResourceCollection::LoadFromStream(std::string_view bytes) {
  TPF0Object root = ReadComponentStream(bytes);
  if (root.ClassName != rootClassName)
    StreamFault(u"the root object is a " + root.ClassName + u", not a " +
                std::u16string(rootClassName));
  if (!root.Children.empty())
    StreamFault(u"the collection has child objects");

  // Read into a collection of its own first, so that damage leaves this one as it was.
  TZUTCustomResourceCollection staging;
  staging.BeginUpdate();
  for (const TPF0Property& property : root.Properties) {
    if (property.Name != u"Items" || property.Value.Type != TPF0Type::Collection)
      StreamFault(u"unknown property " + property.Name);
    for (const std::vector<TPF0Property>& itemProperties : property.Value.Items) {
      TZUTResourceCollectionItem& item = staging.Add();
      for (const TPF0Property& p : itemProperties) {
        if (p.Name == u"ID" || p.Name == u"Description" || p.Name == u"ResourceClassName") {
          if (!p.Value.IsString() && p.Value.Type != TPF0Type::Ident)
            StreamFault(u"the item property " + p.Name + u" is not a string");
          if (p.Name == u"ID")
            item.SetID(p.Value.Text);
          else if (p.Name == u"Description")
            item.Description = p.Value.Text;
          else
            item.SetResourceClassName(p.Value.Text);
        } else if (std::u16string_view(p.Name).starts_with(resourcePrefix)) {
          if (!item.Resource())
            StreamFault(u"the item \"" + item.ID() + u"\" sets " + p.Name +
                        u" before its ResourceClassName");
          item.Resource()->ReadProperty(std::u16string_view(p.Name).substr(resourcePrefix.size()),
                                        p.Value);
        } else {
          StreamFault(u"unknown item property " + p.Name);
        }
      }
    }
  }

  BeginUpdate();
  items_.clear();
  map_.clear();
  for (auto& item : staging.items_) {
    item->collection_ = this;
    if (!item->ID().empty())
      map_[item->ID()] = item.get();
    items_.push_back(std::move(item));
  }
  staging.items_.clear();
  staging.map_.clear();
  changed_ = true;
  EndUpdate();
}

void TZUTCustomResourceCollection::LoadFromResource(std::u16string_view name) {
  const void* data = nullptr;
  uint64_t size = 0;
  if (!platform::FindResource(name, platform::RtRcData, data, size))
    RaiseLastOSError();
  LoadFromStream(std::string_view(static_cast<const char*>(data), static_cast<size_t>(size)));
}

std::string TZUTCustomResourceCollection::SaveToStream() const {
  TPF0Object root;
  root.ClassName = rootClassName;
  TPF0Property items{u"Items", {}};
  items.Value.Type = TPF0Type::Collection;
  for (const auto& item : items_) {
    std::vector<TPF0Property> properties;
    properties.push_back({u"ID", TPF0Value::Str(item->ID())});
    if (!item->Description.empty())
      properties.push_back({u"Description", TPF0Value::Str(item->Description)});
    if (TZUTResource* resource = item->Resource()) {
      properties.push_back(
          {u"ResourceClassName", TPF0Value::Str(std::u16string(resource->ClassName()))});
      resource->WriteProperties(properties);
    }
    items.Value.Items.push_back(std::move(properties));
  }
  root.Properties.push_back(std::move(items));
  return WriteComponentStream(root);
}

int ApplyWindows11Variants(TZUTCustomResourceCollection& collection) {
  static constexpr std::array<std::u16string_view, 4> withVariant = {
      u"Buttons.Textures.Button", u"Popup.Margins.Borders", u"Popup.Margins.CornerRadius",
      u"Slider.Textures.Thumb"};
  int applied = 0;
  collection.BeginUpdate();
  for (std::u16string_view id : withVariant) {
    std::u16string variant = std::u16string(id) + u".W11";
    TZUTResourceCollectionItem* base = collection.FindItem(id);
    if (base && base->Resource() && collection.FindItem(variant)) {
      base->Resource()->SetID(variant);
      ++applied;
    }
  }
  collection.EndUpdate();
  return applied;
}

// Root collection

TZUTRootResourceCollectionImpl::TZUTRootResourceCollectionImpl(bool darkMode)
    : TZUTRootResourceCollectionImpl(darkMode, zut::IsWin11OrLater()) {}

TZUTRootResourceCollectionImpl::TZUTRootResourceCollectionImpl(bool darkMode, bool windows11)
    : darkMode_(darkMode), windows11_(windows11) {
  Reload();
}

void TZUTRootResourceCollectionImpl::SetDarkMode(bool darkMode) {
  if (darkMode == darkMode_)
    return;
  darkMode_ = darkMode;
  try {
    Reload();
  } catch (...) {
    darkMode_ = !darkMode; // the items are still those of the other skin
    throw;
  }
}

void TZUTRootResourceCollectionImpl::Reload() {
  BeginUpdate();
  try {
    LoadFromResource(darkMode_ ? u"ZUTDEFAULTSKIN_DARK" : u"ZUTDEFAULTSKIN");
    if (windows11_)
      ApplyWindows11Variants(*this);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

namespace {
std::unique_ptr<TZUTRootResourceCollectionImpl>& RootInstance() {
  static std::unique_ptr<TZUTRootResourceCollectionImpl> instance;
  return instance;
}
bool& RootDarkMode() {
  static bool dark = false;
  return dark;
}
} // namespace

TZUTRootResourceCollectionImpl& TZUTRootResourceCollection::Instance() {
  auto& instance = RootInstance();
  if (!instance)
    instance = std::make_unique<TZUTRootResourceCollectionImpl>(RootDarkMode());
  return *instance;
}

bool TZUTRootResourceCollection::Exists() {
  return RootInstance() != nullptr;
}

void TZUTRootResourceCollection::SetDarkMode(bool darkMode) {
  RootDarkMode() = darkMode;
  if (auto& instance = RootInstance())
    instance->SetDarkMode(darkMode);
}
