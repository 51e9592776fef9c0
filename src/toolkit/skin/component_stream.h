// The binary component stream ("TPF0") that the skin collections are stored in: an object with
// a class name, a name, typed properties and child objects. The reader turns a whole stream
// into a tree of values and the writer writes one back, so that the collection code deals in
// names and values and never in bytes.
//
//   "TPF0" | class name | object name | properties... 0 | child objects... 0
//   property: short-string name, type byte, value (see TPF0Type)
//
// Short strings are a length byte and that many single-byte characters; numbers are
// little-endian. Damaged input raises EZUTComponentStreamError with what was wrong and where.
#pragma once

#include "ZUT/Base/exceptions.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class EZUTComponentStreamError : public Exception {
public:
  using Exception::Exception;
};

enum class TPF0Type : uint8_t {
  Null = 0x00,
  List = 0x01,
  Int8 = 0x02,
  Int16 = 0x03,
  Int32 = 0x04,
  String = 0x06, // short string
  Ident = 0x07,  // short string: colour names, "x" colours, enumeration values
  False = 0x08,
  True = 0x09,
  Binary = 0x0A,     // 32-bit length, bytes
  Set = 0x0B,        // short strings until an empty one
  Collection = 0x0E, // items: 0x01, properties, 0; then 0
  WideString = 0x12, // 32-bit count of UTF-16 units, UTF-16LE
  Utf8String = 0x14, // 32-bit byte count, UTF-8
};

struct TPF0Property;

// One typed value. Integers of every width read into Integer; the three string types read
// into Text; a short string's bytes are taken one character each (Latin-1).
struct TPF0Value {
  TPF0Type Type = TPF0Type::Null;
  int32_t Integer = 0;
  std::u16string Text;                          // String, Ident, WideString, Utf8String
  std::string Bytes;                            // Binary
  std::vector<std::u16string> Set;              // Set elements
  std::vector<TPF0Value> List;                  // List
  std::vector<std::vector<TPF0Property>> Items; // Collection

  static TPF0Value Int(int32_t value);        // the smallest of the three widths
  static TPF0Value Str(std::u16string value); // short string when it fits, else wide
  static TPF0Value Identifier(std::u16string value);
  static TPF0Value Bool(bool value);
  static TPF0Value Binary(std::string bytes);
  static TPF0Value SetOf(std::vector<std::u16string> elements);

  bool IsInteger() const {
    return Type == TPF0Type::Int8 || Type == TPF0Type::Int16 || Type == TPF0Type::Int32;
  }
  bool IsString() const {
    return Type == TPF0Type::String || Type == TPF0Type::WideString || Type == TPF0Type::Utf8String;
  }
  bool IsBoolean() const { return Type == TPF0Type::False || Type == TPF0Type::True; }
};

struct TPF0Property {
  std::u16string Name;
  TPF0Value Value;
};

struct TPF0Object {
  std::u16string ClassName;
  std::u16string Name;
  std::vector<TPF0Property> Properties;
  std::vector<TPF0Object> Children;
};

// The whole stream, which must end with the root object. Raises EZUTComponentStreamError.
TPF0Object ReadComponentStream(std::string_view bytes);
// Raises EZUTComponentStreamError for what the format cannot hold (a name longer than 255
// bytes or not ASCII, a set element that is empty).
std::string WriteComponentStream(const TPF0Object& root);
