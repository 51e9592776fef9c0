// The foundation library's XML tree: elements with a name, ordered attributes, child elements
// and one text value, loaded from text XML or binary XML and saved to either.
//
// Not thread-safe: a document and its nodes are used by one thread at a time.
#pragma once

#include "ZUT/Base/xml_types.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TZUTXMLAttribute {
public:
  TZUTXMLAttribute() = default;
  TZUTXMLAttribute(std::u16string name, std::u16string value)
      : Name(std::move(name)), Value(std::move(value)) {}
  virtual ~TZUTXMLAttribute() = default;

  std::u16string Name;
  std::u16string Value;
};

// The attributes of one element, in document order. Owns its items; duplicate names are
// possible in memory.
class TZUTXMLAttributes {
public:
  TZUTXMLAttributes() = default;
  virtual ~TZUTXMLAttributes() = default;
  TZUTXMLAttributes(const TZUTXMLAttributes&) = delete;
  TZUTXMLAttributes& operator=(const TZUTXMLAttributes&) = delete;

  TZUTXMLAttribute* Add();
  TZUTXMLAttribute* Add(std::u16string name, std::u16string value);
  int Count() const { return static_cast<int>(items_.size()); }
  // Nullptr when the index is out of range.
  TZUTXMLAttribute* Items(int index) const;
  // The first attribute whose name equals `name` ignoring the case of a-z only.
  bool Find(std::u16string_view name, TZUTXMLAttribute*& attribute) const;
  bool GetValue(std::u16string_view name, std::u16string& value) const;
  std::u16string GetValue(std::u16string_view name) const;
  void Assign(const TZUTXMLAttributes& source);
  // Same class and count, and every attribute here found by name there with an equal value.
  virtual bool Equals(const TZUTXMLAttributes& other) const;
  void Clear() { items_.clear(); }
  // Room for `count` attributes in all, for readers that know how many follow.
  void Reserve(int count) { items_.reserve(static_cast<size_t>(count)); }

private:
  std::vector<std::unique_ptr<TZUTXMLAttribute>> items_;
};

// An element. A node owns its children; deleting a node detaches it from its parent first,
// so a child may be deleted directly.
class TZUTXMLNode {
public:
  TZUTXMLNode() = default;
  explicit TZUTXMLNode(std::u16string name) : NodeName(std::move(name)) {}
  virtual ~TZUTXMLNode();
  TZUTXMLNode(const TZUTXMLNode&) = delete;
  TZUTXMLNode& operator=(const TZUTXMLNode&) = delete;

  // Appends a new child with this node as its parent.
  virtual TZUTXMLNode* Add(std::u16string name);
  // Replaces this node's attributes, children, name and value with copies of the source's.
  virtual void Assign(const TZUTXMLNode& source);
  // Frees the children; attributes, name and value stay.
  virtual void Clear();
  // Room for `count` children in all, for readers that know how many follow.
  void Reserve(int count) { children_.reserve(static_cast<size_t>(count)); }

  int Count() const { return static_cast<int>(children_.size()); }
  // Nullptr when the index is out of range.
  TZUTXMLNode* Items(int index) const;
  TZUTXMLNode* Parent() const { return parent_; }
  TZUTXMLAttributes& Attributes() { return attributes_; }
  const TZUTXMLAttributes& Attributes() const { return attributes_; }

  // The first child whose name equals `name` ignoring the case of a-z only.
  bool FindNode(std::u16string_view name, TZUTXMLNode*& node) const;
  // Follows `path` one name per level from this node; with `create`, adds what is missing.
  bool FindNode(std::initializer_list<std::u16string_view> path, TZUTXMLNode*& node, bool create);
  bool FindNode(const std::vector<std::u16string>& path, TZUTXMLNode*& node, bool create);
  // Whether `node` is a child of this node or of one of its descendants.
  bool IsChild(const TZUTXMLNode* node) const;
  // Moves this node under `newParent` (appended), which then owns it. Ignored when
  // `newParent` is this node, the current parent or a descendant. Nullptr detaches the node
  // and hands it to the caller. A node without a parent passes into the new parent's
  // ownership, so it must have been made with new and not be owned by anything else.
  void SetParent(TZUTXMLNode* newParent);
  virtual bool Equals(const TZUTXMLNode& other) const;

  std::u16string NodeName;
  std::u16string NodeValue;

private:
  template <typename Path> bool FindPath(const Path& path, TZUTXMLNode*& node, bool create);
  // Takes the child out of the list without freeing it.
  std::unique_ptr<TZUTXMLNode> Release(TZUTXMLNode* child);

  std::vector<std::unique_ptr<TZUTXMLNode>> children_;
  TZUTXMLAttributes attributes_;
  TZUTXMLNode* parent_ = nullptr;
};

// The invisible top node; its children are the top-level elements.
class TZUTXMLDocument : public TZUTXMLNode {
public:
  TZUTXMLDocument() = default;
  // Loads the stream, detecting its form and encoding.
  explicit TZUTXMLDocument(TStream& stream);
  ~TZUTXMLDocument() override;

  // Raises EZUTXMLDocument "Only one Root available" for a second top-level element unless
  // MultipleRoots is set.
  TZUTXMLNode* Add(std::u16string name) override;

  // Replaces the content with the stream's: binary XML by its magic, otherwise text XML,
  // decoded with `codePage` when given. A damaged text document keeps what was read before
  // the damage and reports nothing; a damaged binary document raises.
  virtual void LoadFromStream(TStream& stream, std::optional<unsigned> codePage = std::nullopt);
  // The same, but a damaged text document raises the reader's EZUTXMLException after what
  // was read before the damage has been added, for callers that must not go on with part of
  // a document.
  void LoadFromStreamStrict(TStream& stream, std::optional<unsigned> codePage = std::nullopt);
  virtual void SaveToStream(TStream& stream, const TZUTXMLSaveSettings& settings);
  // What the last SaveToStream wrote that does not load back as this tree: in text XML a
  // character XML does not allow (written as a character reference, which readers refuse)
  // and text of white space only outside xml:space="preserve" (which readers drop), in
  // binary XML a name the ANSI code page cannot hold (written with "?"). The save itself
  // goes on as before; callers that must not lose data check this before they keep the
  // output.
  const TZUTXMLSaveLosses& SaveLosses() const { return saveLosses_; }

  bool MultipleRoots = false;

private:
  void Load(TStream& stream, std::optional<unsigned> codePage, bool strict);

  TZUTXMLSaveLosses saveLosses_;
};
