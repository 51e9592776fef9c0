// A themed control's style: five indexed tables of resources (colours, fonts, integers,
// margins, textures) whose default identifiers name the skin entries the control needs. Each
// resource resolves its reference in the first collection that exists of: the style's own
// Collection, the owning control's collection, the root collection; when that collection
// changes (a reload for the dark mode, for instance) every resource re-resolves by identifier
// and OnChanged tells the control to repaint.
//
// Not thread-safe: a style lives on the thread that owns its control (the main thread).
#pragma once

#include "toolkit/skin/resource_collection.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class TZUTStyle : public TZUTResourceOwner, public TZUTResourceCollectionListener {
public:
  // An entry of a table at an index; indexes left out hold resources that follow nothing.
  using TZUTStyleEntries = std::initializer_list<std::pair<int, std::u16string_view>>;

  ~TZUTStyle() override;
  TZUTStyle(const TZUTStyle&) = delete;
  TZUTStyle& operator=(const TZUTStyle&) = delete;

  // EInvalidOperation for an index the style does not have.
  TZUTResourceColor& Colors(int index) const;
  TZUTResourceFont& Fonts(int index) const;
  TZUTResourceInteger& Integers(int index) const;
  TZUTResourceMargins& Margins(int index) const;
  TZUTResourceTexture& Textures(int index) const;
  int ColorCount() const { return static_cast<int>(colors_.size()); }
  int FontCount() const { return static_cast<int>(fonts_.size()); }
  int IntegerCount() const { return static_cast<int>(integers_.size()); }
  int MarginsCount() const { return static_cast<int>(margins_.size()); }
  int TextureCount() const { return static_cast<int>(textures_.size()); }

  // The style's own collection (not owned), or nullptr.
  TZUTCustomResourceCollection* Collection() const { return collection_; }
  void SetCollection(TZUTCustomResourceCollection* collection);
  // The owning control's ResourceCollection (not owned), or nullptr.
  void SetControlCollection(TZUTCustomResourceCollection* collection);
  // The collection references resolve in: own, control's, or the root (created on first use).
  TZUTCustomResourceCollection& ActiveCollection();

  int Ppi() const override { return ppi_; }
  // Clamped to 96..480.
  void SetTargetPpi(int ppi);

  // Called after any resource of the style changed its link or value.
  std::function<void()> OnChanged;

  // Resolves every resource again.
  void Resolve();

  TZUTResource* FindLinkTarget(std::u16string_view id, TZUTResourceKind kind,
                               const TZUTResource* asking) override;
  void ResourceChanged(TZUTResource& resource) override;
  void ResourceCollectionChanged(TZUTCustomResourceCollection& collection) override;
  void ResourceCollectionDestroyed(TZUTCustomResourceCollection& collection) override;

protected:
  // Fills the tables and resolves them in `collection` (or, when nullptr, the first collection
  // found as above).
  TZUTStyle(TZUTStyleEntries colors, TZUTStyleEntries fonts, TZUTStyleEntries integers,
            TZUTStyleEntries margins, TZUTStyleEntries textures,
            TZUTCustomResourceCollection* collection);

private:
  template <class T>
  static void Fill(std::vector<std::unique_ptr<T>>& table, TZUTStyleEntries entries,
                   TZUTStyle* owner);
  void Listen();

  std::vector<std::unique_ptr<TZUTResourceColor>> colors_;
  std::vector<std::unique_ptr<TZUTResourceFont>> fonts_;
  std::vector<std::unique_ptr<TZUTResourceInteger>> integers_;
  std::vector<std::unique_ptr<TZUTResourceMargins>> margins_;
  std::vector<std::unique_ptr<TZUTResourceTexture>> textures_;
  TZUTCustomResourceCollection* collection_ = nullptr;
  TZUTCustomResourceCollection* controlCollection_ = nullptr;
  TZUTCustomResourceCollection* listening_ = nullptr;
  int ppi_ = 96;
  bool resolving_ = false;
};

// The plain label: background, hyperlink, the two lines, shadow, text and disabled text.
class TZUTStyleLabel : public TZUTStyle {
public:
  explicit TZUTStyleLabel(TZUTCustomResourceCollection* collection = nullptr);
};

// The formatted label: borders, background, text, disabled text and the hyperlink colour.
class TZUTStyleFormattedLabel : public TZUTStyle {
public:
  explicit TZUTStyleFormattedLabel(TZUTCustomResourceCollection* collection = nullptr);
};

// The edit box: border, focused border, content, disabled content, text, disabled text.
class TZUTStyleEdit : public TZUTStyle {
public:
  enum Color {
    ColorBorder = 0,
    ColorBorderFocused = 1,
    ColorContent = 2,
    ColorContentDisabled = 3,
    ColorText = 4,
    ColorTextDisabled = 5
  };
  explicit TZUTStyleEdit(TZUTCustomResourceCollection* collection = nullptr);
};
