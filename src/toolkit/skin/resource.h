// The skin resources: the base class and its five kinds (colour, font, texture, margins,
// integer). A resource either follows another one by identifier (its ID, a reference) or
// holds its own value, or shows its default; the value rules below follow a chain of
// references one link per resource.
//
// Every resource has an owner (a collection item, or a control style) that resolves its
// references and hears about its changes; resources linked to it listen to it and hear when
// it changes or goes away.
//
// Not thread-safe: resources live on the thread that owns the controls (the main thread).
#pragma once

#include "ZUT/Base/exceptions.h"
#include "toolkit/skin/component_stream.h"
#include "toolkit/skin/skin_colors.h"
#include "toolkit/skin/skin_image.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TZUTResource;

// An item whose ResourceClassName names no resource kind: "The %s is not valid resource".
class EInvalidCast : public Exception {
public:
  using Exception::Exception;
};

// A stored property the resource does not have, or a value of the wrong type.
class EZUTResourceError : public Exception {
public:
  using Exception::Exception;
};

enum class TZUTResourceKind { Color, Font, Texture, Margins, Integer };

// Where a resource sits: it finds the targets of references and hears about changes.
class TZUTResourceOwner {
public:
  virtual ~TZUTResourceOwner() = default;
  // The resource a reference of `asking` names, of that kind, or nullptr.
  virtual TZUTResource* FindLinkTarget(std::u16string_view id, TZUTResourceKind kind,
                                       const TZUTResource* asking) = 0;
  virtual void ResourceChanged(TZUTResource& resource) = 0;
  // The PPI scalable values are read for (96..480).
  virtual int Ppi() const { return 96; }
};

class TZUTResource {
public:
  // References are followed this many links at most: a collection written by hand may form a
  // cycle, which then reads as if the last resource were unlinked instead of never ending.
  static constexpr int MaxLinkDepth = 32;

  TZUTResource(const TZUTResource&) = delete;
  TZUTResource& operator=(const TZUTResource&) = delete;
  // Unlinks from its target; the resources linked to it lose their link (their owners
  // re-resolve them when the collection reports its change).
  virtual ~TZUTResource();

  virtual TZUTResourceKind Kind() const = 0;
  virtual std::u16string_view ClassName() const = 0;

  const std::u16string& ID() const { return id_; }
  // Sets the reference and resolves it.
  void SetID(std::u16string id);
  const std::u16string& DefaultID() const { return defaultId_; }
  // Set by the style that owns the resource: the skin entry it follows unless told otherwise.
  void SetDefaultID(std::u16string id);
  TZUTResource* Linked() const { return linked_; }
  TZUTResourceOwner* Owner() const { return owner_; }
  int Ppi() const { return owner_ ? owner_->Ppi() : 96; }

  // Written when saved: the reference differs from the default or there is an own value.
  bool IsStored() const { return id_ != defaultId_ || HasOwnValue(); }
  virtual bool HasOwnValue() const = 0;

  // Links by ID through the owner: unlinked when ID is empty or names nothing.
  void Resolve();

  // A stored property ("Resource." and this name in the stream). Raises EZUTResourceError.
  void ReadProperty(std::u16string_view name, const TPF0Value& value);
  // The stored properties, each name prefixed with "Resource.".
  void WriteProperties(std::vector<TPF0Property>& out) const;

protected:
  explicit TZUTResource(TZUTResourceOwner* owner) : owner_(owner) {}
  // Tells the owner and every resource linked to this one.
  void Changed();
  // The linked resource when the chain may go on from this depth.
  template <class T> const T* LinkAt(int depth) const {
    return depth < MaxLinkDepth ? static_cast<const T*>(linked_) : nullptr;
  }
  virtual bool ReadOwnProperty(std::u16string_view name, const TPF0Value& value) = 0;
  virtual void WriteOwnProperties(std::vector<TPF0Property>& out) const = 0;
  [[noreturn]] void WrongType(std::u16string_view name) const;

private:
  void Unlink();

  std::u16string id_;
  std::u16string defaultId_;
  TZUTResource* linked_ = nullptr;
  TZUTResourceOwner* owner_;
  std::vector<TZUTResource*> listeners_;
  bool notifying_ = false;
};

class TZUTResourceColor : public TZUTResource {
public:
  explicit TZUTResourceColor(TZUTResourceOwner* owner, TAlphaColor defaultValue = claDefault)
      : TZUTResource(owner), default_(defaultValue) {}
  TZUTResourceKind Kind() const override { return TZUTResourceKind::Color; }
  std::u16string_view ClassName() const override { return u"TZUTResourceColor"; }
  bool HasOwnValue() const override { return own_ != claNull || opacity_ != 255; }

  // The linked colour's value when linked; else the own value unless it is the null colour;
  // else the default; then faded by Opacity.
  TAlphaColor Value() const { return ValueAt(0); }
  TAlphaColor OwnValue() const { return own_; }
  void SetValue(TAlphaColor value);
  uint8_t Opacity() const { return opacity_; }
  void SetOpacity(uint8_t opacity);
  bool AllowColoration = true;
  TAlphaColor DefaultValue() const { return default_; }

  TAlphaColor ValueAt(int depth) const;

protected:
  bool ReadOwnProperty(std::u16string_view name, const TPF0Value& value) override;
  void WriteOwnProperties(std::vector<TPF0Property>& out) const override;

private:
  TAlphaColor own_ = claNull;
  uint8_t opacity_ = 255;
  TAlphaColor default_;
};

enum TZUTFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
enum class TZUTFontQuality : uint8_t {
  Default,
  Draft,
  Proof,
  NonAntialiased,
  Antialiased,
  ClearType,
  ClearTypeNatural
};
// Which font properties hold an own value rather than following the linked font.
enum TZUTFontValue : uint8_t {
  fvName = 1,
  fvHeight = 2,
  fvStyle = 4,
  fvColor = 8,
  fvQuality = 16,
  fvAllowColoration = 32
};

class TZUTResourceFont : public TZUTResource {
public:
  // Unassigned and unlinked: "Segoe UI", the system's UI font of 9 points (12 pixels at 96
  // PPI), no style, the control's own text colour.
  static constexpr std::u16string_view DefaultName = u"Segoe UI";
  static constexpr int32_t DefaultHeight = -12;

  explicit TZUTResourceFont(TZUTResourceOwner* owner) : TZUTResource(owner) {}
  TZUTResourceKind Kind() const override { return TZUTResourceKind::Font; }
  std::u16string_view ClassName() const override { return u"TZUTResourceFont"; }
  bool HasOwnValue() const override { return assigned_ != 0; }

  std::u16string Name() const;
  // Pixels at 96 PPI, negative for the character height (Windows' convention).
  int32_t Height() const;
  int32_t Size() const { return -Height() * 72 / 96; } // points
  // Height at the owner's PPI.
  int32_t ScaledHeight() const;
  uint8_t Style() const;     // TZUTFontStyle bits
  TAlphaColor Color() const; // ColorID's colour, else Color, else claDefault
  TZUTFontQuality Quality() const;
  bool AllowColoration() const;

  void SetName(std::u16string name);
  void SetHeight(int32_t height);
  void SetStyle(uint8_t style);
  void SetColor(TAlphaColor color);
  // A colour reference, resolved through the owner whenever the colour is read.
  void SetColorID(std::u16string id);
  const std::u16string& ColorID() const { return colorId_; }
  void SetQuality(TZUTFontQuality quality);
  void SetAllowColoration(bool allow);
  uint8_t AssignedValues() const { return assigned_; }

protected:
  bool ReadOwnProperty(std::u16string_view name, const TPF0Value& value) override;
  void WriteOwnProperties(std::vector<TPF0Property>& out) const override;

private:
  const TZUTResourceFont* Source(TZUTFontValue value) const;
  void Assign(TZUTFontValue value);

  uint8_t assigned_ = 0;
  std::u16string name_;
  int32_t height_ = DefaultHeight;
  uint8_t style_ = 0;
  TAlphaColor color_ = claDefault;
  std::u16string colorId_;
  TZUTFontQuality quality_ = TZUTFontQuality::Default;
  bool allowColoration_ = true;
};

class TZUTResourceTexture : public TZUTResource {
public:
  explicit TZUTResourceTexture(TZUTResourceOwner* owner) : TZUTResource(owner) {}
  TZUTResourceKind Kind() const override { return TZUTResourceKind::Texture; }
  std::u16string_view ClassName() const override { return u"TZUTResourceTexture"; }
  bool HasOwnValue() const override { return overriden_; }

  // The linked texture's images when linked, else the own ones (empty: nothing to draw).
  const std::vector<TZUTSkinImage>& Images() const { return ImagesAt(0); }
  // The stored form of the own images; SetData reads it at once (pixels stay compressed) and
  // raises EZUTSkinImageError for damage, keeping the previous images.
  const std::string& Data() const { return data_; }
  void SetData(std::string data);
  void SetImages(std::vector<TZUTSkinImage> images);
  bool Overriden() const { return overriden_; }
  bool Scalable = true;
  bool AllowColoration = true;

  const std::vector<TZUTSkinImage>& ImagesAt(int depth) const;

protected:
  bool ReadOwnProperty(std::u16string_view name, const TPF0Value& value) override;
  void WriteOwnProperties(std::vector<TPF0Property>& out) const override;

private:
  std::string data_;
  std::vector<TZUTSkinImage> images_;
  bool overriden_ = false;
};

class TZUTResourceMargins : public TZUTResource {
public:
  explicit TZUTResourceMargins(TZUTResourceOwner* owner) : TZUTResource(owner) {}
  TZUTResourceKind Kind() const override { return TZUTResourceKind::Margins; }
  std::u16string_view ClassName() const override { return u"TZUTResourceMargins"; }
  bool HasOwnValue() const override { return assigned_; }

  // At 96 PPI: linked, own, default (all 0 unless the owner sets one).
  TZUTMargins Value() const { return ValueAt(0); }
  TZUTMargins ScaledValue() const; // at the owner's PPI
  void SetValue(const TZUTMargins& value);
  void SetAll(int32_t all) { SetValue({all, all, all, all}); }
  TZUTMargins DefaultValue;

  TZUTMargins ValueAt(int depth) const;

protected:
  bool ReadOwnProperty(std::u16string_view name, const TPF0Value& value) override;
  void WriteOwnProperties(std::vector<TPF0Property>& out) const override;

private:
  TZUTMargins own_;
  bool assigned_ = false;
};

class TZUTResourceInteger : public TZUTResource {
public:
  explicit TZUTResourceInteger(TZUTResourceOwner* owner) : TZUTResource(owner) {}
  TZUTResourceKind Kind() const override { return TZUTResourceKind::Integer; }
  std::u16string_view ClassName() const override { return u"TZUTResourceInteger"; }
  bool HasOwnValue() const override { return assigned_; }

  int32_t Value() const { return ValueAt(0); }
  int32_t ScaledValue() const; // at the owner's PPI
  void SetValue(int32_t value);
  int32_t DefaultValue = 0;

  int32_t ValueAt(int depth) const;

protected:
  bool ReadOwnProperty(std::u16string_view name, const TPF0Value& value) override;
  void WriteOwnProperties(std::vector<TPF0Property>& out) const override;

private:
  int32_t own_ = 0;
  bool assigned_ = false;
};
