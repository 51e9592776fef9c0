// Delphi-style Format for messages and language strings.
//
// Specifiers: "%" [index ":"] ["-"] [width] ["." precision] type, where width and precision
// may be "*" (taken from the next argument). Types: d (signed), u (unsigned), x (upper-case
// hexadecimal), s (string), f (fixed, 2 decimals by default), %% for a percent sign.
// A specifier that does not match its argument, a missing argument or an unknown type raises
// EConvertError "Format '<format>' invalid or incompatible with argument".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zut {

class FormatArg {
public:
  enum class Kind { Int32, Int64, UInt64, Float, String };

  FormatArg(int v) : kind_(Kind::Int32), int_(v) {}
  FormatArg(long v) : kind_(Kind::Int64), int_(v) {}
  FormatArg(long long v) : kind_(Kind::Int64), int_(v) {}
  FormatArg(unsigned v) : kind_(Kind::Int64), int_(v) {}
  FormatArg(unsigned long v) : kind_(Kind::UInt64), uint_(v) {}
  FormatArg(unsigned long long v) : kind_(Kind::UInt64), uint_(v) {}
  FormatArg(double v) : kind_(Kind::Float), float_(v) {}
  FormatArg(std::u16string_view v) : kind_(Kind::String), string_(v) {}
  FormatArg(const std::u16string& v) : kind_(Kind::String), string_(v) {}
  FormatArg(const char16_t* v) : kind_(Kind::String), string_(v) {}

  Kind kind() const { return kind_; }
  int64_t asInt() const { return int_; }
  uint64_t asUInt() const { return uint_; }
  double asFloat() const { return float_; }
  std::u16string_view asString() const { return string_; }

private:
  Kind kind_;
  int64_t int_ = 0;
  uint64_t uint_ = 0;
  double float_ = 0;
  std::u16string_view string_;
};

std::u16string Format(std::u16string_view format, std::initializer_list<FormatArg> args);

} // namespace zut
