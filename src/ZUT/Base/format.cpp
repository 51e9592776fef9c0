#include "ZUT/Base/format.h"

#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/strings.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace zut {
namespace {

[[noreturn]] void RaiseInvalid(std::u16string_view format) {
  throw EConvertError(u"Format '" + std::u16string(format) +
                      u"' invalid or incompatible with argument");
}

std::u16string Digits(uint64_t value, unsigned base) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  std::u16string out;
  do {
    out.insert(out.begin(), digits[value % base]);
    value /= base;
  } while (value != 0);
  return out;
}

} // namespace

std::u16string Format(std::u16string_view format, std::initializer_list<FormatArg> argList) {
  std::vector<FormatArg> args(argList);
  std::u16string out;
  size_t next = 0; // next argument to consume
  size_t i = 0;

  auto readNumber = [&](int& number) -> bool {
    if (i < format.size() && format[i] == u'*') {
      ++i;
      if (next >= args.size() || args[next].kind() != FormatArg::Kind::Int32)
        RaiseInvalid(format);
      number = static_cast<int>(args[next++].asInt());
      return true;
    }
    bool any = false;
    number = 0;
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
      number = number * 10 + (format[i++] - u'0');
      if (number > 100000)
        RaiseInvalid(format);
      any = true;
    }
    return any;
  };

  while (i < format.size()) {
    char16_t c = format[i++];
    if (c != u'%') {
      out.push_back(c);
      continue;
    }
    if (i >= format.size())
      RaiseInvalid(format);
    if (format[i] == u'%') {
      out.push_back(u'%');
      ++i;
      continue;
    }
    bool leftAlign = false;
    int width = -1, precision = -1, number = 0;
    // An index ("%1:s") or a width read before we know which it is.
    if (readNumber(number)) {
      if (i < format.size() && format[i] == u':') {
        ++i;
        next = static_cast<size_t>(number);
      } else {
        width = number;
      }
    }
    if (width < 0) {
      if (i < format.size() && format[i] == u'-') {
        leftAlign = true;
        ++i;
      }
      if (readNumber(number))
        width = number;
    }
    if (i < format.size() && format[i] == u'.') {
      ++i;
      if (!readNumber(precision))
        precision = 0;
    }
    if (i >= format.size() || next >= args.size())
      RaiseInvalid(format);
    char16_t type = format[i++];
    const FormatArg& arg = args[next++];
    bool isInteger = arg.kind() == FormatArg::Kind::Int32 || arg.kind() == FormatArg::Kind::Int64 ||
                     arg.kind() == FormatArg::Kind::UInt64;
    std::u16string piece;
    switch (type) {
    case u'd':
    case u'D':
    case u'u':
    case u'U': {
      if (!isInteger)
        RaiseInvalid(format);
      bool negative = false;
      uint64_t magnitude;
      if (arg.kind() == FormatArg::Kind::UInt64) {
        magnitude = arg.asUInt();
      } else if (type == u'u' || type == u'U') {
        // Unsigned view of the argument's own width, as the Delphi runtime shows it.
        magnitude = arg.kind() == FormatArg::Kind::Int32 ? static_cast<uint32_t>(arg.asInt())
                                                         : static_cast<uint64_t>(arg.asInt());
      } else {
        negative = arg.asInt() < 0;
        magnitude = negative ? 0 - static_cast<uint64_t>(arg.asInt()) : arg.asInt();
      }
      piece = Digits(magnitude, 10);
      if (precision >= 0 && static_cast<int>(piece.size()) < precision)
        piece.insert(0, precision - piece.size(), u'0');
      if (negative)
        piece.insert(piece.begin(), u'-');
      break;
    }
    case u'x':
    case u'X': {
      if (!isInteger)
        RaiseInvalid(format);
      uint64_t value = arg.kind() == FormatArg::Kind::UInt64  ? arg.asUInt()
                       : arg.kind() == FormatArg::Kind::Int32 ? static_cast<uint32_t>(arg.asInt())
                                                              : static_cast<uint64_t>(arg.asInt());
      piece = Digits(value, 16);
      if (precision >= 0 && static_cast<int>(piece.size()) < precision)
        piece.insert(0, precision - piece.size(), u'0');
      break;
    }
    case u's':
    case u'S': {
      if (arg.kind() != FormatArg::Kind::String)
        RaiseInvalid(format);
      piece = arg.asString();
      if (precision >= 0 && static_cast<int>(piece.size()) > precision)
        piece.resize(precision);
      break;
    }
    case u'f':
    case u'F': {
      double value;
      if (arg.kind() == FormatArg::Kind::Float)
        value = arg.asFloat();
      else
        RaiseInvalid(format);
      if (!std::isfinite(value))
        RaiseInvalid(format);
      char buffer[400];
      std::snprintf(buffer, sizeof(buffer), "%.*f", precision < 0 ? 2 : std::min(precision, 18),
                    value);
      piece = FromAscii(buffer);
      break;
    }
    default:
      RaiseInvalid(format);
    }
    if (width > static_cast<int>(piece.size())) {
      size_t pad = width - piece.size();
      if (leftAlign)
        piece.append(pad, u' ');
      else
        piece.insert(0, pad, u' ');
    }
    out += piece;
  }
  return out;
}

} // namespace zut
