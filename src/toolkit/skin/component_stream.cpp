#include "toolkit/skin/component_stream.h"

#include "ZUT/Base/strings.h"
#include "platform/text.h"

#include <limits>

namespace {

// Deeper nesting than any collection needs is damage; refusing it keeps a crafted stream from
// exhausting the stack.
constexpr int maxDepth = 32;

class Reader {
public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  TPF0Object ReadObject(int depth) {
    if (depth > maxDepth)
      Fail(u"objects nested too deeply");
    TPF0Object object;
    object.ClassName = ReadShortString();
    if (object.ClassName.empty())
      Fail(u"an object without a class name");
    object.Name = ReadShortString();
    while (PeekByte() != 0) {
      TPF0Property property;
      property.Name = ReadShortString();
      property.Value = ReadValue(depth);
      object.Properties.push_back(std::move(property));
    }
    ++pos_;
    while (PeekByte() != 0)
      object.Children.push_back(ReadObject(depth + 1));
    ++pos_;
    return object;
  }

  bool AtEnd() const { return pos_ == bytes_.size(); }
  size_t Position() const { return pos_; }

  [[noreturn]] void Fail(std::u16string_view what) const {
    throw EZUTComponentStreamError(u"Invalid component stream at offset " +
                                   zut::IntToStr(static_cast<int64_t>(pos_)) + u": " +
                                   std::u16string(what));
  }

private:
  uint8_t PeekByte() const {
    if (pos_ >= bytes_.size())
      Fail(u"unexpected end of the stream");
    return static_cast<uint8_t>(bytes_[pos_]);
  }
  uint8_t ReadByte() {
    uint8_t b = PeekByte();
    ++pos_;
    return b;
  }
  std::string_view Take(uint64_t count) {
    if (count > bytes_.size() - pos_)
      Fail(u"a value runs past the end of the stream");
    std::string_view part = bytes_.substr(pos_, static_cast<size_t>(count));
    pos_ += static_cast<size_t>(count);
    return part;
  }
  uint32_t ReadU32() {
    std::string_view b = Take(4);
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = (v << 8) | static_cast<uint8_t>(b[static_cast<size_t>(i)]);
    return v;
  }
  std::u16string ReadShortString() {
    uint8_t length = ReadByte();
    std::string_view b = Take(length);
    return {b.begin(), b.end()};
  }

  TPF0Value ReadValue(int depth) {
    if (depth > maxDepth)
      Fail(u"values nested too deeply");
    TPF0Value value;
    const uint8_t type = ReadByte();
    value.Type = static_cast<TPF0Type>(type);
    switch (value.Type) {
    case TPF0Type::Null:
    case TPF0Type::False:
    case TPF0Type::True:
      break;
    case TPF0Type::List:
      while (PeekByte() != 0)
        value.List.push_back(ReadValue(depth + 1));
      ++pos_;
      break;
    case TPF0Type::Int8:
      value.Integer = static_cast<int8_t>(ReadByte());
      break;
    case TPF0Type::Int16: {
      std::string_view b = Take(2);
      value.Integer =
          static_cast<int16_t>(static_cast<uint8_t>(b[0]) | (static_cast<uint8_t>(b[1]) << 8));
      break;
    }
    case TPF0Type::Int32:
      value.Integer = static_cast<int32_t>(ReadU32());
      break;
    case TPF0Type::String:
    case TPF0Type::Ident:
      value.Text = ReadShortString();
      break;
    case TPF0Type::Binary: {
      uint32_t length = ReadU32();
      value.Bytes = std::string(Take(length));
      break;
    }
    case TPF0Type::Set:
      for (;;) {
        std::u16string element = ReadShortString();
        if (element.empty())
          break;
        value.Set.push_back(std::move(element));
      }
      break;
    case TPF0Type::Collection:
      while (PeekByte() != 0) {
        if (ReadByte() != static_cast<uint8_t>(TPF0Type::List))
          Fail(u"a collection item does not start with a list marker");
        std::vector<TPF0Property> item;
        while (PeekByte() != 0) {
          TPF0Property property;
          property.Name = ReadShortString();
          property.Value = ReadValue(depth + 1);
          item.push_back(std::move(property));
        }
        ++pos_;
        value.Items.push_back(std::move(item));
      }
      ++pos_;
      break;
    case TPF0Type::WideString: {
      uint32_t count = ReadU32();
      std::string_view b = Take(uint64_t(count) * 2);
      value.Text.resize(count);
      for (uint32_t i = 0; i < count; ++i)
        value.Text[i] = static_cast<char16_t>(static_cast<uint8_t>(b[2 * i]) |
                                              (static_cast<uint8_t>(b[2 * i + 1]) << 8));
      break;
    }
    case TPF0Type::Utf8String: {
      uint32_t length = ReadU32();
      if (!platform::TryUtf8ToUtf16(Take(length), value.Text))
        Fail(u"a UTF-8 string is not valid UTF-8");
      break;
    }
    default:
      --pos_;
      Fail(u"unknown value type " + zut::IntToStr(type));
    }
    return value;
  }

  std::string_view bytes_;
  size_t pos_ = 4;
};

class Writer {
public:
  void WriteObject(const TPF0Object& object) {
    WriteShortString(object.ClassName);
    WriteShortString(object.Name);
    WriteProperties(object.Properties);
    for (const TPF0Object& child : object.Children)
      WriteObject(child);
    out_.push_back('\0');
  }
  std::string Take() { return std::move(out_); }

private:
  [[noreturn]] static void Fail(std::u16string_view what) {
    throw EZUTComponentStreamError(u"Cannot write the component stream: " + std::u16string(what));
  }
  void WriteU32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out_.push_back(static_cast<char>(v >> (8 * i)));
  }
  void WriteShortString(std::u16string_view text) {
    if (text.size() > 255)
      Fail(u"a name or short string is longer than 255 characters");
    out_.push_back(static_cast<char>(text.size()));
    for (char16_t c : text) {
      if (c > 0xFF)
        Fail(u"a short string holds a character beyond Latin-1: " + std::u16string(text));
      out_.push_back(static_cast<char>(c));
    }
  }
  void WriteProperties(const std::vector<TPF0Property>& properties) {
    for (const TPF0Property& property : properties) {
      if (property.Name.empty())
        Fail(u"a property without a name");
      WriteShortString(property.Name);
      WriteValue(property.Value);
    }
    out_.push_back('\0');
  }
  void WriteValue(const TPF0Value& value) {
    out_.push_back(static_cast<char>(value.Type));
    switch (value.Type) {
    case TPF0Type::Null:
    case TPF0Type::False:
    case TPF0Type::True:
      break;
    case TPF0Type::List:
      for (const TPF0Value& element : value.List)
        WriteValue(element);
      out_.push_back('\0');
      break;
    case TPF0Type::Int8:
      out_.push_back(static_cast<char>(value.Integer));
      break;
    case TPF0Type::Int16:
      out_.push_back(static_cast<char>(value.Integer));
      out_.push_back(static_cast<char>(value.Integer >> 8));
      break;
    case TPF0Type::Int32:
      WriteU32(static_cast<uint32_t>(value.Integer));
      break;
    case TPF0Type::String:
    case TPF0Type::Ident:
      WriteShortString(value.Text);
      break;
    case TPF0Type::Binary:
      if (value.Bytes.size() > std::numeric_limits<uint32_t>::max())
        Fail(u"binary data larger than 4 GiB");
      WriteU32(static_cast<uint32_t>(value.Bytes.size()));
      out_ += value.Bytes;
      break;
    case TPF0Type::Set:
      for (const std::u16string& element : value.Set) {
        if (element.empty())
          Fail(u"an empty set element");
        WriteShortString(element);
      }
      out_.push_back('\0');
      break;
    case TPF0Type::Collection:
      for (const std::vector<TPF0Property>& item : value.Items) {
        out_.push_back(static_cast<char>(TPF0Type::List));
        WriteProperties(item);
      }
      out_.push_back('\0');
      break;
    case TPF0Type::WideString:
      WriteU32(static_cast<uint32_t>(value.Text.size()));
      for (char16_t c : value.Text) {
        out_.push_back(static_cast<char>(c));
        out_.push_back(static_cast<char>(c >> 8));
      }
      break;
    case TPF0Type::Utf8String: {
      std::string utf8 = platform::Utf16ToUtf8(value.Text);
      WriteU32(static_cast<uint32_t>(utf8.size()));
      out_ += utf8;
      break;
    }
    default:
      Fail(u"a value of an unknown type");
    }
  }

  std::string out_ = "TPF0";
};

} // namespace

TPF0Value TPF0Value::Int(int32_t value) {
  TPF0Value v;
  v.Integer = value;
  v.Type = value >= -128 && value <= 127       ? TPF0Type::Int8
           : value >= -32768 && value <= 32767 ? TPF0Type::Int16
                                               : TPF0Type::Int32;
  return v;
}

TPF0Value TPF0Value::Str(std::u16string value) {
  TPF0Value v;
  bool shortFits = value.size() <= 255;
  for (char16_t c : value)
    shortFits = shortFits && c < 0x80;
  v.Type = shortFits ? TPF0Type::String : TPF0Type::WideString;
  v.Text = std::move(value);
  return v;
}

TPF0Value TPF0Value::Identifier(std::u16string value) {
  TPF0Value v;
  v.Type = TPF0Type::Ident;
  v.Text = std::move(value);
  return v;
}

TPF0Value TPF0Value::Bool(bool value) {
  TPF0Value v;
  v.Type = value ? TPF0Type::True : TPF0Type::False;
  return v;
}

TPF0Value TPF0Value::Binary(std::string bytes) {
  TPF0Value v;
  v.Type = TPF0Type::Binary;
  v.Bytes = std::move(bytes);
  return v;
}

TPF0Value TPF0Value::SetOf(std::vector<std::u16string> elements) {
  TPF0Value v;
  v.Type = TPF0Type::Set;
  v.Set = std::move(elements);
  return v;
}

TPF0Object ReadComponentStream(std::string_view bytes) {
  if (bytes.substr(0, 4) != "TPF0")
    throw EZUTComponentStreamError(u"Invalid component stream: no \"TPF0\" signature");
  Reader reader(bytes);
  TPF0Object root = reader.ReadObject(0);
  if (!reader.AtEnd())
    reader.Fail(u"bytes after the root object");
  return root;
}

std::string WriteComponentStream(const TPF0Object& root) {
  Writer writer;
  writer.WriteObject(root);
  return writer.Take();
}
