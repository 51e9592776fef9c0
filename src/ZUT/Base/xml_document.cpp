// The XML tree and the choice of reader and builder by form.
#include "ZUT/Base/xml_document.h"

#include "ZUT/Base/binary_xml.h"
#include "ZUT/Base/streams.h"
#include "ZUT/Base/strings.h"
#include "ZUT/Base/xml_reader.h"
#include "ZUT/Base/xml_writer.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

// --- TZUTXMLAttributes -------------------------------------------------------------------

TZUTXMLAttribute* TZUTXMLAttributes::Add() {
  items_.push_back(std::make_unique<TZUTXMLAttribute>());
  return items_.back().get();
}

TZUTXMLAttribute* TZUTXMLAttributes::Add(std::u16string name, std::u16string value) {
  items_.push_back(std::make_unique<TZUTXMLAttribute>(std::move(name), std::move(value)));
  return items_.back().get();
}

TZUTXMLAttribute* TZUTXMLAttributes::Items(int index) const {
  if (index < 0 || index >= Count())
    return nullptr;
  return items_[static_cast<size_t>(index)].get();
}

bool TZUTXMLAttributes::Find(std::u16string_view name, TZUTXMLAttribute*& attribute) const {
  for (const auto& item : items_) {
    if (zut::SameTextAscii(item->Name, name)) {
      attribute = item.get();
      return true;
    }
  }
  attribute = nullptr;
  return false;
}

bool TZUTXMLAttributes::GetValue(std::u16string_view name, std::u16string& value) const {
  TZUTXMLAttribute* attribute;
  bool found = Find(name, attribute);
  value = found ? attribute->Value : std::u16string();
  return found;
}

std::u16string TZUTXMLAttributes::GetValue(std::u16string_view name) const {
  std::u16string value;
  GetValue(name, value);
  return value;
}

void TZUTXMLAttributes::Assign(const TZUTXMLAttributes& source) {
  if (&source == this)
    return;
  items_.clear();
  items_.reserve(source.items_.size());
  for (const auto& item : source.items_)
    Add(item->Name, item->Value);
}

bool TZUTXMLAttributes::Equals(const TZUTXMLAttributes& other) const {
  if (typeid(*this) != typeid(other) || Count() != other.Count())
    return false;
  for (const auto& item : items_) {
    TZUTXMLAttribute* match;
    if (!other.Find(item->Name, match) || match->Value != item->Value)
      return false;
  }
  return true;
}

// --- TZUTXMLNode -------------------------------------------------------------------------

TZUTXMLNode::~TZUTXMLNode() {
  if (parent_)
    parent_->Release(this).release(); // the caller is deleting us; the parent must not
  Clear();
}

std::unique_ptr<TZUTXMLNode> TZUTXMLNode::Release(TZUTXMLNode* child) {
  // Searched from the end: nodes are usually moved or deleted soon after being added.
  auto it = std::find_if(children_.rbegin(), children_.rend(),
                         [child](const auto& c) { return c.get() == child; });
  if (it == children_.rend())
    return nullptr;
  std::unique_ptr<TZUTXMLNode> owned = std::move(*it);
  children_.erase(std::next(it).base());
  owned->parent_ = nullptr;
  return owned;
}

TZUTXMLNode* TZUTXMLNode::Add(std::u16string name) {
  auto child = std::make_unique<TZUTXMLNode>(std::move(name));
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

void TZUTXMLNode::Clear() {
  std::vector<std::unique_ptr<TZUTXMLNode>> children = std::move(children_);
  children_.clear();
  for (auto& child : children)
    child->parent_ = nullptr; // freed by the list, not by detaching
}

TZUTXMLNode* TZUTXMLNode::Items(int index) const {
  if (index < 0 || index >= Count())
    return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

bool TZUTXMLNode::FindNode(std::u16string_view name, TZUTXMLNode*& node) const {
  for (const auto& child : children_) {
    if (zut::SameTextAscii(child->NodeName, name)) {
      node = child.get();
      return true;
    }
  }
  node = nullptr;
  return false;
}

template <typename Path>
bool TZUTXMLNode::FindPath(const Path& path, TZUTXMLNode*& node, bool create) {
  TZUTXMLNode* current = this;
  for (const auto& name : path) {
    TZUTXMLNode* next;
    if (!current->FindNode(name, next)) {
      if (!create) {
        node = nullptr;
        return false;
      }
      next = current->Add(std::u16string(name));
    }
    current = next;
  }
  node = current;
  return true;
}

bool TZUTXMLNode::FindNode(std::initializer_list<std::u16string_view> path, TZUTXMLNode*& node,
                           bool create) {
  return FindPath(path, node, create);
}

bool TZUTXMLNode::FindNode(const std::vector<std::u16string>& path, TZUTXMLNode*& node,
                           bool create) {
  return FindPath(path, node, create);
}

bool TZUTXMLNode::IsChild(const TZUTXMLNode* node) const {
  // Walking up from the node is as exact as searching down, and does not visit the subtree.
  for (const TZUTXMLNode* p = node ? node->parent_ : nullptr; p; p = p->parent_)
    if (p == this)
      return true;
  return false;
}

void TZUTXMLNode::SetParent(TZUTXMLNode* newParent) {
  if (newParent == this || newParent == parent_ || IsChild(newParent))
    return;
  std::unique_ptr<TZUTXMLNode> self;
  if (parent_)
    self = parent_->Release(this);
  else
    self.reset(this); // a detached node is owned by whoever detached it, until now
  if (!newParent) {
    self.release(); // detached: the caller owns the node again
    return;
  }
  self->parent_ = newParent;
  newParent->children_.push_back(std::move(self));
}

void TZUTXMLNode::Assign(const TZUTXMLNode& source) {
  if (&source == this)
    return;
  if (IsChild(&source)) {
    // Clearing would free the source: copy it out first.
    TZUTXMLNode copy;
    copy.Assign(source);
    Assign(copy);
    return;
  }
  Clear();
  attributes_.Assign(source.attributes_);
  for (const auto& child : source.children_)
    Add(u"")->Assign(*child);
  NodeName = source.NodeName;
  NodeValue = source.NodeValue;
}

bool TZUTXMLNode::Equals(const TZUTXMLNode& other) const {
  if (typeid(*this) != typeid(other) || !attributes_.Equals(other.attributes_) ||
      NodeName != other.NodeName || NodeValue != other.NodeValue || Count() != other.Count())
    return false;
  for (size_t i = 0; i < children_.size(); ++i)
    if (!children_[i]->Equals(*other.children_[i]))
      return false;
  return true;
}

// --- TZUTXMLDocument ---------------------------------------------------------------------

TZUTXMLDocument::TZUTXMLDocument(TStream& stream) {
  LoadFromStream(stream);
}

TZUTXMLDocument::~TZUTXMLDocument() {
  Clear();
}

TZUTXMLNode* TZUTXMLDocument::Add(std::u16string name) {
  if (Count() > 0 && !MultipleRoots)
    throw EZUTXMLDocument(u"Only one Root available");
  return TZUTXMLNode::Add(std::move(name));
}

namespace {

// Builds the tree from the text reader's nodes. What was built stays when the reader fails.
void LoadText(TZUTXMLDocument& document, TStream& stream, std::optional<unsigned> codePage) {
  TZUTXMLReaderSettings settings;
  settings.Conformance = document.MultipleRoots ? xcFragment : xcDocument;
  settings.IgnoreComments = true;
  settings.IgnoreWhitespace = true;
  settings.CodePage = codePage;
  TZUTXMLTextReader reader(&stream, settings);
  TZUTXMLNode* current = &document;
  while (reader.Read()) {
    switch (reader.NodeType()) {
    case xntElement: {
      TZUTXMLNode* node = current->Add(reader.Name());
      for (int i = 0; i < reader.AttributeCount(); ++i)
        node->Attributes().Add(reader.AttributeName(i), reader.AttributeValue(i));
      if (!reader.IsEmptyElement())
        current = node;
      break;
    }
    case xntText:
    case xntCDATA:
    case xntSignificantWhitespace:
      current->NodeValue = reader.Value();
      break;
    case xntEndElement:
      if (current->Parent())
        current = current->Parent();
      break;
    default:
      break;
    }
  }
}

} // namespace

void TZUTXMLDocument::LoadFromStream(TStream& stream, std::optional<unsigned> codePage) {
  Load(stream, codePage, false);
}

void TZUTXMLDocument::LoadFromStreamStrict(TStream& stream, std::optional<unsigned> codePage) {
  Load(stream, codePage, true);
}

void TZUTXMLDocument::Load(TStream& stream, std::optional<unsigned> codePage, bool strict) {
  Clear();
  int64_t start = stream.Position();
  char magic[4];
  size_t got = 0;
  while (got < sizeof(magic)) {
    size_t n = stream.Read(magic + got, sizeof(magic) - got);
    if (n == 0)
      break;
    got += n;
  }
  if (got == 4 && std::memcmp(magic, "SXML", 4) == 0) {
    TZUTBinaryXMLParser::Parse(*this, stream);
    return;
  }
  if (got == 4 && std::memcmp(magic, "BXML", 4) == 0) {
    TZUTLegacyBinaryXMLParser::Parse(*this, stream);
    return;
  }
  stream.SetPosition(start);
  if (strict) {
    LoadText(*this, stream, codePage);
    return;
  }
  try {
    LoadText(*this, stream, codePage);
  } catch (const Exception&) {
    // On purpose: a damaged text document loads as far as it is readable, without an error.
    // Callers check the tree for what they need.
  }
}

namespace {

using BuilderFactory = std::unique_ptr<TZUTXMLBuilder> (*)(TStream&, const TZUTXMLSaveSettings&);

template <typename Builder>
std::unique_ptr<TZUTXMLBuilder> MakeBuilder(TStream& stream, const TZUTXMLSaveSettings& settings) {
  return std::make_unique<Builder>(stream, settings);
}

// Indexed by the settings' Format byte.
constexpr BuilderFactory builders[] = {MakeBuilder<TZUTBinaryXMLBuilder>,
                                       MakeBuilder<TZUTTextXMLBuilder>};

} // namespace

void TZUTXMLDocument::SaveToStream(TStream& stream, const TZUTXMLSaveSettings& settings) {
  if (settings.Format >= std::size(builders))
    throw EZUTXMLArgumentOutOfRangeException(u"Format");
  saveLosses_ = {};
  auto builder = builders[settings.Format](stream, settings);
  builder->Build(*this);
  saveLosses_ = builder->Losses();
}
