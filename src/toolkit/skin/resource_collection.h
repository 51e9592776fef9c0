// Skin resource collections: an ordered list of items, each an identifier with one resource,
// plus the map from identifier to item (exact, case-sensitive; of two items with one
// identifier the one set last wins). A collection reads itself from and writes itself to the
// component stream, and tells its listeners once per change, or once at the end of an update.
//
// The root collection is the application's single collection of the default skin: the light
// or the dark one, loaded from the executable's raw-data resources "ZUTDEFAULTSKIN" and
// "ZUTDEFAULTSKIN_DARK", reloaded when the dark-mode setting changes; on Windows 11 the
// entries that have a ".W11" variant follow it.
//
// Not thread-safe: collections live on the thread that owns the controls (the main thread).
#pragma once

#include "toolkit/skin/resource.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TZUTCustomResourceCollection;

class TZUTResourceCollectionListener {
public:
  virtual ~TZUTResourceCollectionListener() = default;
  // Items were added, removed, reloaded or changed: re-resolve and repaint.
  virtual void ResourceCollectionChanged(TZUTCustomResourceCollection& collection) = 0;
  // The collection is being destroyed: forget it.
  virtual void ResourceCollectionDestroyed(TZUTCustomResourceCollection& collection) = 0;
};

class TZUTResourceCollectionItem : public TZUTResourceOwner {
public:
  explicit TZUTResourceCollectionItem(TZUTCustomResourceCollection& collection)
      : collection_(&collection) {}
  ~TZUTResourceCollectionItem() override;
  TZUTResourceCollectionItem(const TZUTResourceCollectionItem&) = delete;
  TZUTResourceCollectionItem& operator=(const TZUTResourceCollectionItem&) = delete;

  const std::u16string& ID() const { return id_; }
  void SetID(std::u16string id);
  std::u16string Description;

  // Empty while the item has no resource.
  std::u16string_view ResourceClassName() const;
  // Replaces the resource with a new one of that kind. A name that is not a kind is tried
  // again with "TZUTResource" before it ("Color"); else EInvalidCast "The %s is not valid
  // resource".
  void SetResourceClassName(std::u16string_view name);
  TZUTResource* Resource() const { return resource_.get(); }

  TZUTResource* FindLinkTarget(std::u16string_view id, TZUTResourceKind kind,
                               const TZUTResource* asking) override;
  void ResourceChanged(TZUTResource& resource) override;

private:
  friend class TZUTCustomResourceCollection;
  TZUTCustomResourceCollection* collection_;
  std::u16string id_;
  std::unique_ptr<TZUTResource> resource_;
};

class TZUTCustomResourceCollection {
public:
  TZUTCustomResourceCollection() = default;
  virtual ~TZUTCustomResourceCollection();
  TZUTCustomResourceCollection(const TZUTCustomResourceCollection&) = delete;
  TZUTCustomResourceCollection& operator=(const TZUTCustomResourceCollection&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  TZUTResourceCollectionItem& Items(int index) const;
  TZUTResourceCollectionItem& Add();
  void Delete(int index);
  void Clear();

  // The item that won the identifier, or nullptr.
  TZUTResourceCollectionItem* FindItem(std::u16string_view id) const;
  // The resource of the item with that identifier when it is of that kind and not `asking`;
  // otherwise the fallback (none for an ordinary collection).
  TZUTResource* GetResource(std::u16string_view id, TZUTResourceKind kind,
                            const TZUTResource* asking = nullptr) const;

  void BeginUpdate();
  // The last EndUpdate resolves every item's reference and tells the listeners once, when
  // anything changed.
  void EndUpdate();
  void AddListener(TZUTResourceCollectionListener* listener);
  void RemoveListener(TZUTResourceCollectionListener* listener);

  // Replaces the items with those of a component stream, in one update. Raises
  // EZUTComponentStreamError, EZUTResourceError, EZUTSkinImageError or EInvalidCast, and keeps
  // the items it had, when the stream is damaged.
  void LoadFromStream(std::string_view bytes);
  // The same from a raw-data resource of the running executable; EOSError (the resource
  // error) when it has none of that name.
  void LoadFromResource(std::u16string_view name);
  // The component stream of the items (root class TZUTRootResourceCollectionImpl).
  std::string SaveToStream() const;

protected:
  virtual TZUTResource* GetFallbackResource(std::u16string_view id, TZUTResourceKind kind,
                                            const TZUTResource* asking) const;
  void Changed();

private:
  friend class TZUTResourceCollectionItem;
  void ItemIDChanged(TZUTResourceCollectionItem& item, const std::u16string& oldId);
  void RemapID(const std::u16string& id);
  void ResolveItems();

  std::vector<std::unique_ptr<TZUTResourceCollectionItem>> items_;
  std::unordered_map<std::u16string, TZUTResourceCollectionItem*> map_;
  std::vector<TZUTResourceCollectionListener*> listeners_;
  int updateCount_ = 0;
  bool changed_ = false;
};

// The default skin's identifiers that have a Windows 11 variant (the identifier and ".W11").
// When both exist the base entry follows the variant. Returns how many entries now follow one.
int ApplyWindows11Variants(TZUTCustomResourceCollection& collection);

class TZUTRootResourceCollectionImpl : public TZUTCustomResourceCollection {
public:
  // Loads the default skin for the dark-mode setting; the Windows 11 rule applies when the
  // system is Windows 11. EOSError when the executable lacks the resource.
  explicit TZUTRootResourceCollectionImpl(bool darkMode);
  TZUTRootResourceCollectionImpl(bool darkMode, bool windows11);

  bool DarkMode() const { return darkMode_; }
  // Reloads the skin when the setting differs; every linked resource re-resolves.
  void SetDarkMode(bool darkMode);
  // Loads "ZUTDEFAULTSKIN" or "ZUTDEFAULTSKIN_DARK" again.
  void Reload();

private:
  bool darkMode_;
  bool windows11_;
};

// The application-wide root collection, created on first use.
class TZUTRootResourceCollection {
public:
  // Created with the dark-mode setting given to SetDarkMode before (light when never given).
  static TZUTRootResourceCollectionImpl& Instance();
  static bool Exists();
  // The toolkit's dark-mode setting: reloads the root collection when it exists.
  static void SetDarkMode(bool darkMode);
};
