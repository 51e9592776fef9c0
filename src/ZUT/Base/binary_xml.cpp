// Binary XML: writing "SXML", reading "SXML" and "BXML".
#include "ZUT/Base/binary_xml.h"

#include "ZUT/Base/format.h"
#include "ZUT/Base/streams.h"
#include "ZUT/Base/text_encoding.h"
#include "ZUT/Base/xml_document.h"
#include "platform/system.h"
#include "platform/text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

constexpr uint8_t HasAttributes = 1;
constexpr uint8_t HasChildren = 2;
constexpr uint8_t HasText = 4;
constexpr size_t FlushSize = 64 * 1024;
// Deeper nesting is refused, as by the text reader, so that nothing recursing over the tree
// runs out of stack.
constexpr int MaxDepth = 1024;

// Names are stored in the system's ANSI code page.
unsigned SystemAnsiCodePage() {
  return platform::GetACP();
}

bool IsAscii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}

std::u16string FromAnsi(std::string_view bytes) {
  if (IsAscii(bytes))
    return {bytes.begin(), bytes.end()};
  std::u16string out;
  platform::MultiByteToUtf16(SystemAnsiCodePage(), bytes, out);
  return out;
}

// False when the code page lacks a character of the text (the converter wrote "?" for it).
bool ToAnsi(std::u16string_view text, std::string& out) {
  bool ascii = true;
  for (char16_t c : text)
    ascii = ascii && c < 0x80;
  if (ascii) {
    out.assign(text.begin(), text.end());
    return true;
  }
  out.clear();
  return zut::EncodeText(text, TZUTTextEncoding::Ansi(SystemAnsiCodePage()), out);
}

[[noreturn]] void Damaged(std::u16string_view what) {
  throw EZUTXMLException(zut::Format(u"Damaged binary XML: %s", {what}));
}

[[noreturn]] void ReadError() {
  throw EReadError(u"Stream read error");
}

// Little-endian reads from `count` bytes of the stream at its position; every read checks
// what is left first. A memory stream is read in place, any other stream is copied.
class ByteReader {
public:
  ByteReader(TStream& stream, int64_t count) {
    int64_t position = stream.Position();
    const uint8_t* memory = nullptr;
    if (auto* m = dynamic_cast<TMemoryStream*>(&stream))
      memory = m->Memory();
    else if (auto* v = dynamic_cast<TMemoryViewStream*>(&stream))
      memory = v->Memory();
    if (memory && position >= 0 && count <= stream.Size() - position) {
      data_ = memory + position;
      stream.Seek(count, SeekOrigin::Current);
    } else {
      copy_.resize(static_cast<size_t>(count));
      stream.ReadBuffer(copy_.data(), copy_.size());
      data_ = copy_.data();
    }
    size_ = static_cast<size_t>(count);
  }

  size_t Position() const { return position_; }
  size_t Remaining() const { return size_ - position_; }
  void Need(uint64_t count) const {
    if (count > Remaining())
      ReadError();
  }
  uint8_t Byte() {
    Need(1);
    return data_[position_++];
  }
  uint16_t UInt16() {
    Need(2);
    uint16_t v = static_cast<uint16_t>(data_[position_] | data_[position_ + 1] << 8);
    position_ += 2;
    return v;
  }
  int32_t Int32() {
    Need(4);
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = v << 8 | data_[position_ + static_cast<size_t>(i)];
    position_ += 4;
    return static_cast<int32_t>(v);
  }
  // 7 bits per byte, lowest group first; at most 32 bits.
  uint32_t Varint() {
    uint32_t value = 0;
    for (int shift = 0;; shift += 7) {
      uint8_t b = Byte();
      if (shift == 28 && (b & 0xF0) != 0)
        Damaged(u"a variable-length integer exceeds 32 bits");
      value |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0)
        return value;
    }
  }
  std::string_view Bytes(uint64_t count) {
    Need(count);
    std::string_view v(reinterpret_cast<const char*>(data_ + position_),
                       static_cast<size_t>(count));
    position_ += static_cast<size_t>(count);
    return v;
  }
  std::u16string Utf16(uint64_t units) {
    Need(units * 2);
    std::u16string text(static_cast<size_t>(units), u'\0');
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(text.data(), data_ + position_, text.size() * 2);
      position_ += text.size() * 2;
    } else {
      for (size_t i = 0; i < text.size(); ++i, position_ += 2)
        text[i] = static_cast<char16_t>(data_[position_] | data_[position_ + 1] << 8);
    }
    return text;
  }
  // A count of items that each take at least `minSize` bytes: one that the rest of the
  // stream cannot hold is refused before anything is allocated for it.
  void CheckCount(uint64_t count, uint64_t minSize) const {
    CheckCountRange(count);
    Need(count * minSize);
  }
  // A count of nodes or attributes, which are read one by one until the damage so that those
  // before it stay: only a count no list can have is refused up front.
  static void CheckCountRange(uint64_t count) {
    if (count > std::numeric_limits<int32_t>::max())
      Damaged(u"a count is out of range");
  }
  // Room to reserve for `count` items of at least `minSize` bytes: never more than the rest
  // of the stream could hold, nor more than `limit`.
  int Reservable(uint64_t count, uint64_t minSize, uint64_t limit) const {
    return static_cast<int>(std::min({count, Remaining() / minSize, limit}));
  }

private:
  std::vector<uint8_t> copy_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t position_ = 0;
};

void CheckDepth(int depth) {
  if (depth > MaxDepth)
    Damaged(u"the elements are nested too deeply");
}

// --- "SXML" ------------------------------------------------------------------------------

void ParseList(TZUTXMLNode& parent, ByteReader& in, const std::vector<std::u16string>& names,
               int depth) {
  CheckDepth(depth);
  uint32_t count = in.Varint();
  in.CheckCountRange(count);
  // Room up front, but never more than a typical list: the count may still be a lie.
  parent.Reserve(in.Reservable(count, 2, 4096)); // a name index and the flags each
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t index = in.Varint();
    if (index >= names.size())
      Damaged(zut::Format(u"name index %d is outside the string table of %d names",
                          {index, static_cast<unsigned>(names.size())}));
    TZUTXMLNode* node = parent.Add(names[index]);
    uint8_t flags = in.Byte();
    if (flags & ~(HasAttributes | HasChildren | HasText))
      Damaged(u"unknown node flags");
    if (flags & HasText)
      node->NodeValue = in.Utf16(in.Varint());
    if (flags & HasAttributes) {
      uint32_t attributes = in.Varint();
      in.CheckCountRange(attributes);
      // A name index and the value's length each.
      node->Attributes().Reserve(in.Reservable(attributes, 2, 64));
      for (uint32_t a = 0; a < attributes; ++a) {
        uint32_t nameIndex = in.Varint();
        if (nameIndex >= names.size())
          Damaged(zut::Format(u"name index %d is outside the string table of %d names",
                              {nameIndex, static_cast<unsigned>(names.size())}));
        node->Attributes().Add(names[nameIndex], in.Utf16(in.Varint()));
      }
    }
    if (flags & HasChildren)
      ParseList(*node, in, names, depth + 1);
  }
}

// --- "BXML" ------------------------------------------------------------------------------

std::u16string LegacyName(ByteReader& in) {
  return FromAnsi(in.Bytes(in.UInt16()));
}

void ParseLegacyList(TZUTXMLNode& parent, ByteReader& in, int depth) {
  CheckDepth(depth);
  int32_t count = in.Int32();
  if (count <= 0)
    return;
  for (int32_t i = 0; i < count; ++i) {
    TZUTXMLNode* node = parent.Add(LegacyName(in));
    uint8_t flags = in.Byte();
    if (flags & ~(HasAttributes | HasChildren | HasText))
      Damaged(u"unknown node flags");
    if (flags & HasText) {
      int32_t units = in.Int32();
      if (units > 0)
        node->NodeValue = in.Utf16(static_cast<uint32_t>(units));
    }
    if (flags & HasAttributes) {
      int32_t attributes = in.Int32();
      if (attributes > 0) {
        for (int32_t a = 0; a < attributes; ++a) {
          std::u16string name = LegacyName(in);
          node->Attributes().Add(std::move(name), in.Utf16(in.UInt16()));
        }
      }
    }
    if (flags & HasChildren)
      ParseLegacyList(*node, in, depth + 1);
  }
}

} // namespace

void TZUTBinaryXMLParser::Parse(TZUTXMLNode& document, TStream& stream) {
  uint8_t lengthBytes[8];
  stream.ReadBuffer(lengthBytes, sizeof(lengthBytes));
  uint64_t rawLength = 0;
  for (int i = 7; i >= 0; --i)
    rawLength = rawLength << 8 | lengthBytes[i];
  auto treeLength = static_cast<int64_t>(rawLength);
  int64_t treeStart = stream.Position();
  int64_t size = stream.Size();
  if (treeLength < 0)
    Damaged(u"the tree length is negative");
  if (treeLength > size - treeStart)
    ReadError();

  stream.SetPosition(treeStart + treeLength);
  ByteReader table(stream, size - treeStart - treeLength);
  uint32_t count = table.Varint();
  table.CheckCount(count, 1); // a length
  std::vector<std::u16string> names;
  names.reserve(count);
  for (uint32_t i = 0; i < count; ++i)
    names.push_back(FromAnsi(table.Bytes(table.Varint())));

  stream.SetPosition(treeStart);
  ByteReader tree(stream, treeLength);
  try {
    ParseList(document, tree, names, 0);
  } catch (...) {
    stream.SetPosition(treeStart + static_cast<int64_t>(tree.Position()));
    throw;
  }
  stream.SetPosition(treeStart + static_cast<int64_t>(tree.Position()));
}

void TZUTLegacyBinaryXMLParser::Parse(TZUTXMLNode& document, TStream& stream) {
  int64_t start = stream.Position();
  ByteReader in(stream, stream.Size() - start);
  try {
    ParseLegacyList(document, in, 0);
  } catch (...) {
    stream.SetPosition(start + static_cast<int64_t>(in.Position()));
    throw;
  }
  stream.SetPosition(start + static_cast<int64_t>(in.Position()));
}

// --- TZUTBinaryXMLBuilder ----------------------------------------------------------------

// Buffers little-endian output and hands it to the stream in large pieces.
class TZUTBinaryXMLBuilder::Output {
public:
  explicit Output(TStream& stream) : stream_(stream) {}
  void Bytes(const void* data, size_t size) {
    buffer_.append(static_cast<const char*>(data), size);
    if (buffer_.size() >= FlushSize)
      Flush();
  }
  void Byte(uint8_t b) { buffer_.push_back(static_cast<char>(b)); }
  void Varint(uint64_t value) {
    if (value > std::numeric_limits<uint32_t>::max())
      throw EZUTXMLArgumentOutOfRangeException(u"A count or length exceeds 32 bits");
    do {
      uint8_t b = value & 0x7F;
      value >>= 7;
      Byte(value ? (b | 0x80) : b);
    } while (value);
  }
  void Int64(int64_t value) {
    auto v = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i, v >>= 8)
      Byte(static_cast<uint8_t>(v));
  }
  void Text(std::u16string_view text) {
    Varint(text.size());
    for (char16_t c : text) {
      Byte(static_cast<uint8_t>(c));
      Byte(static_cast<uint8_t>(c >> 8));
    }
    if (buffer_.size() >= FlushSize)
      Flush();
  }
  void Flush() {
    stream_.WriteBuffer(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

private:
  TStream& stream_;
  std::string buffer_;
};

uint32_t TZUTBinaryXMLBuilder::NameIndex(const std::u16string& name) {
  auto [it, added] = table_.try_emplace(name, static_cast<uint32_t>(names_.size()));
  if (added)
    names_.push_back(name);
  return it->second;
}

void TZUTBinaryXMLBuilder::WriteNode(Output& out, const TZUTXMLNode& node) {
  out.Varint(NameIndex(node.NodeName));
  const TZUTXMLAttributes& attributes = node.Attributes();
  uint8_t flags = (attributes.Count() > 0 ? HasAttributes : 0) |
                  (node.Count() > 0 ? HasChildren : 0) | (!node.NodeValue.empty() ? HasText : 0);
  out.Byte(flags);
  if (flags & HasText)
    out.Text(node.NodeValue);
  if (flags & HasAttributes) {
    out.Varint(static_cast<uint32_t>(attributes.Count()));
    for (int i = 0; i < attributes.Count(); ++i) {
      out.Varint(NameIndex(attributes.Items(i)->Name));
      out.Text(attributes.Items(i)->Value);
    }
  }
  if (flags & HasChildren) {
    out.Varint(static_cast<uint32_t>(node.Count()));
    for (int i = 0; i < node.Count(); ++i)
      WriteNode(out, *node.Items(i));
  }
}

void TZUTBinaryXMLBuilder::Build(const TZUTXMLNode& node) {
  table_.clear();
  names_.clear();
  Output out(stream_);
  out.Bytes("SXML", 4);
  out.Flush();
  int64_t lengthPosition = stream_.Position();
  out.Int64(0); // the tree's length, known once it is written
  out.Varint(static_cast<uint32_t>(node.Count()));
  for (int i = 0; i < node.Count(); ++i)
    WriteNode(out, *node.Items(i));
  out.Flush();
  int64_t end = stream_.Position();
  stream_.SetPosition(lengthPosition);
  out.Int64(end - lengthPosition - 8);
  out.Flush();
  stream_.SetPosition(end);
  out.Varint(names_.size());
  losses_ = {};
  std::string bytes;
  for (const auto& name : names_) {
    if (!ToAnsi(name, bytes))
      losses_.Note(zut::Format(u"the name \"%s\" does not fit the ANSI code page %u (written "
                               u"as \"%s\")",
                               {name, SystemAnsiCodePage(), FromAnsi(bytes)}));
    out.Varint(bytes.size());
    out.Bytes(bytes.data(), bytes.size());
  }
  out.Flush();
}
