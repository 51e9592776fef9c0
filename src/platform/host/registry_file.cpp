// Wine's registry text format: reading with line-exact errors, writing as Wine writes it.
#include "platform/host/registry_file.h"

#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

namespace platform::host {

int CompareRegistryNames(std::u16string_view a, std::u16string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = CharUpper(a[i]), y = CharUpper(b[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {

auto SubkeyPosition(const std::vector<std::unique_ptr<RegistryKey>>& subkeys,
                    std::u16string_view name) {
  return std::lower_bound(subkeys.begin(), subkeys.end(), name,
                          [](const std::unique_ptr<RegistryKey>& key, std::u16string_view n) {
                            return CompareRegistryNames(key->name, n) < 0;
                          });
}

} // namespace

RegistryKey* RegistryKey::FindSubkey(std::u16string_view subName) const {
  auto it = SubkeyPosition(subkeys, subName);
  return it != subkeys.end() && CompareRegistryNames((*it)->name, subName) == 0 ? it->get()
                                                                                : nullptr;
}

RegistryKey& RegistryKey::AddSubkey(std::u16string_view subName, int64_t now) {
  auto it = SubkeyPosition(subkeys, subName);
  if (it != subkeys.end() && CompareRegistryNames((*it)->name, subName) == 0)
    return **it;
  auto key = std::make_unique<RegistryKey>();
  key->name = std::u16string(subName);
  key->modified = now;
  return **subkeys.insert(it, std::move(key));
}

bool RegistryKey::RemoveSubkey(std::u16string_view subName) {
  auto it = SubkeyPosition(subkeys, subName);
  if (it == subkeys.end() || CompareRegistryNames((*it)->name, subName) != 0)
    return false;
  subkeys.erase(it);
  return true;
}

RegistryValue* RegistryKey::FindValue(std::u16string_view valueName) {
  for (auto& v : values)
    if (CompareRegistryNames(v.name, valueName) == 0)
      return &v;
  return nullptr;
}

const RegistryValue* RegistryKey::FindValue(std::u16string_view valueName) const {
  return const_cast<RegistryKey*>(this)->FindValue(valueName);
}

namespace {

constexpr int64_t TicksPerSecond = 10000000;
constexpr int64_t SecondsFrom1601To1970 = 11644473600;

// ---------------------------------------------------------------------------------------------
// Writing

// Escapes text as Wine does: non-ASCII as \x (four digits when a hex digit follows), control
// characters as C or octal escapes, a backslash and the two delimiters with a backslash. A final
// NUL of string data is not written.
void AppendEscaped(std::string& out, std::u16string_view text, const char delimiters[2]) {
  static const char cEscapes[33] = ".......abtnvfr.............e....";
  char buffer[16];
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    bool hasNext = i + 1 < text.size();
    char16_t next = hasNext ? text[i + 1] : 0;
    if (c > 127) {
      bool hexFollows = hasNext && next < 128 && std::isxdigit(static_cast<int>(next));
      std::snprintf(buffer, sizeof(buffer), hexFollows ? "\\x%04x" : "\\x%x", unsigned(c));
      out += buffer;
    } else if (c < 32) {
      if (c == 0 && !hasNext)
        continue;
      if (cEscapes[c] != '.') {
        out += '\\';
        out += cEscapes[c];
      } else {
        bool octalFollows = hasNext && next >= u'0' && next <= u'7';
        std::snprintf(buffer, sizeof(buffer), octalFollows ? "\\%03o" : "\\%o", unsigned(c));
        out += buffer;
      }
    } else {
      if (c == u'\\' || c == static_cast<unsigned char>(delimiters[0]) ||
          c == static_cast<unsigned char>(delimiters[1]))
        out += '\\';
      out += static_cast<char>(c);
    }
  }
}

std::u16string CodeUnits(const std::vector<uint8_t>& data) {
  std::u16string units;
  for (size_t i = 0; i + 1 < data.size(); i += 2)
    units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  return units;
}

void AppendValue(std::string& out, const RegistryValue& value) {
  size_t lineStart = out.size();
  if (value.name.empty()) {
    out += "@=";
  } else {
    out += '"';
    AppendEscaped(out, value.name, "\"\"");
    out += "\"=";
  }
  const auto& data = value.data;
  // Properly terminated strings stay readable; everything else is hex, as Wine writes it.
  bool isString = value.type == 1 || value.type == 2 || value.type == 7;
  if (isString && !data.empty() && data.size() % 2 == 0 && data[data.size() - 1] == 0 &&
      data[data.size() - 2] == 0) {
    if (value.type != 1)
      out += value.type == 2 ? "str(2):" : "str(7):";
    out += '"';
    AppendEscaped(out, CodeUnits(data), "\"\"");
    out += "\"\n";
    return;
  }
  char buffer[32];
  if (value.type == 4 && data.size() == 4) {
    uint32_t dw = data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t(data[3]) << 24);
    std::snprintf(buffer, sizeof(buffer), "dword:%08x\n", dw);
    out += buffer;
    return;
  }
  if (value.type == 3)
    std::snprintf(buffer, sizeof(buffer), "hex:");
  else
    std::snprintf(buffer, sizeof(buffer), "hex(%x):", value.type);
  out += buffer;
  // Wine counts the columns of the line and wraps after a comma past column 76.
  size_t count = out.size() - lineStart;
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(buffer, sizeof(buffer), "%02x", data[i]);
    out += buffer;
    count += 2;
    if (i + 1 < data.size()) {
      out += ',';
      if (++count > 76) {
        out += "\\\n  ";
        count = 2;
      }
    }
  }
  out += '\n';
}

void AppendKey(std::string& out, const RegistryKey& key, std::u16string& path, bool isRoot) {
  // As Wine: a key is written when it has values, no subkeys or options of its own; a key
  // that only has subkeys comes back from their paths.
  if (!key.values.empty() || key.subkeys.empty() || !key.options.empty()) {
    if (!isRoot || !key.values.empty() || !key.options.empty()) {
      out += "\n[";
      AppendEscaped(out, path, "[]");
      char buffer[64];
      std::snprintf(buffer, sizeof(buffer), "] %lld\n#time=%llx\n",
                    static_cast<long long>(key.modified / TicksPerSecond - SecondsFrom1601To1970),
                    static_cast<unsigned long long>(key.modified));
      out += buffer;
      for (const auto& option : key.options)
        out += option + "\n";
      for (const auto& value : key.values)
        AppendValue(out, value);
    }
  }
  for (const auto& sub : key.subkeys) {
    size_t length = path.size();
    if (!path.empty())
      path += u'\\';
    path += sub->name;
    AppendKey(out, *sub, path, false);
    path.resize(length);
  }
}

// ---------------------------------------------------------------------------------------------
// Reading

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

class Parser {
public:
  Parser(std::string_view text, RegistryKey& root, RegistryParseError& error)
      : text_(text), root_(root), error_(error) {}

  bool Run() {
    std::string_view line;
    if (!NextLine(line) || line != "WINE REGISTRY Version 2")
      return Fail("not a registry file (the first line must be \"WINE REGISTRY Version 2\")");
    while (NextLine(line)) {
      size_t p = 0;
      while (p < line.size() && IsSpace(line[p]))
        ++p;
      std::string_view rest = line.substr(p);
      if (rest.empty() || rest[0] == ';')
        continue;
      bool ok = true;
      switch (rest[0]) {
      case '[':
        ok = ParseKey(rest.substr(1));
        break;
      case '@':
      case '"':
        if (!key_)
          return Fail("value before the first key");
        ok = ParseValue(rest);
        break;
      case '#':
        ParseOption(rest);
        break;
      default:
        return Fail("unrecognized input");
      }
      if (!ok)
        return false;
    }
    return true;
  }

private:
  bool NextLine(std::string_view& line) {
    if (pos_ >= text_.size())
      return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos)
      end = text_.size();
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    pos_ = end + 1;
    ++lineNumber_;
    return true;
  }

  bool Fail(std::string cause) {
    error_.line = lineNumber_ ? lineNumber_ : 1; // an empty file lacks its first line
    error_.cause = std::move(cause);
    return false;
  }

  // Reads an escaped string up to `end`; returns the position after it, npos when unterminated
  // or not valid UTF-8.
  size_t Unescape(std::string_view s, char end, std::u16string& out) {
    size_t p = 0;
    while (p < s.size() && s[p] != end) {
      unsigned char c = static_cast<unsigned char>(s[p]);
      if (c >= 0x80) {
        // Wine writes only ASCII; UTF-8 of a file edited by hand is taken as meant.
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        std::u16string decoded;
        if (p + length > s.size() || !TryUtf8ToUtf16(s.substr(p, length), decoded))
          return std::string_view::npos;
        out += decoded;
        p += length;
        continue;
      }
      if (c != '\\') {
        out += static_cast<char16_t>(c);
        ++p;
        continue;
      }
      if (++p >= s.size())
        return std::string_view::npos;
      char e = s[p++];
      switch (e) {
      case 'a':
        out += u'\a';
        break;
      case 'b':
        out += u'\b';
        break;
      case 'e':
        out += u'\x1b';
        break;
      case 'f':
        out += u'\f';
        break;
      case 'n':
        out += u'\n';
        break;
      case 'r':
        out += u'\r';
        break;
      case 't':
        out += u'\t';
        break;
      case 'v':
        out += u'\v';
        break;
      case 'x': {
        unsigned value = 0;
        int digits = 0;
        while (digits < 4 && p < s.size() && HexDigitValue(s[p]) >= 0) {
          value = value * 16 + HexDigitValue(s[p++]);
          ++digits;
        }
        out += digits ? static_cast<char16_t>(value) : u'x';
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          unsigned value = e - '0';
          for (int i = 0; i < 2 && p < s.size() && s[p] >= '0' && s[p] <= '7'; ++i)
            value = value * 8 + (s[p++] - '0');
          out += static_cast<char16_t>(value);
        } else {
          out += static_cast<char16_t>(static_cast<unsigned char>(e));
        }
      }
    }
    return p < s.size() ? p + 1 : std::string_view::npos;
  }

  static bool OnlySpace(std::string_view s) { return std::all_of(s.begin(), s.end(), IsSpace); }

  bool ParseKey(std::string_view s) {
    std::u16string path;
    size_t end = Unescape(s, ']', path);
    if (end == std::string_view::npos)
      return Fail("malformed key name (no closing ']' or bad UTF-8)");
    std::string_view rest = s.substr(end);
    while (!rest.empty() && IsSpace(rest.front()))
      rest.remove_prefix(1);
    int64_t seconds = -1;
    if (!rest.empty()) {
      size_t digits = 0;
      while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;
      if (digits == 0 || digits > 18 || !OnlySpace(rest.substr(digits)))
        return Fail("malformed key time");
      seconds = std::stoll(std::string(rest.substr(0, digits)));
    }
    int64_t modified =
        seconds >= 0 ? (seconds + SecondsFrom1601To1970) * TicksPerSecond : RegistryNow();
    RegistryKey* key = &root_;
    size_t start = 0;
    while (start < path.size()) {
      size_t sep = path.find(u'\\', start);
      if (sep == std::u16string::npos)
        sep = path.size();
      if (sep == start || sep - start > 255)
        return Fail("malformed key name (empty or too long part)");
      key = &key->AddSubkey(std::u16string_view(path).substr(start, sep - start), modified);
      start = sep + 1;
    }
    if (!path.empty() && path.back() == u'\\')
      return Fail("malformed key name (empty or too long part)");
    key->modified = modified;
    key_ = key;
    return true;
  }

  void ParseOption(std::string_view s) {
    if (!key_)
      return; // file-wide options such as #arch: the format we write states them itself
    if (s.substr(0, 6) == "#time=") {
      uint64_t ticks = 0;
      size_t p = 6;
      while (p < s.size() && HexDigitValue(s[p]) >= 0 && p < 6 + 16)
        ticks = ticks * 16 + HexDigitValue(s[p++]);
      if (p > 6)
        key_->modified = static_cast<int64_t>(ticks);
      return;
    }
    key_->options.emplace_back(s);
  }

  bool ParseValue(std::string_view s) {
    RegistryValue value;
    size_t p = 1;
    if (s[0] == '"') {
      size_t end = Unescape(s.substr(1), '"', value.name);
      if (end == std::string_view::npos)
        return Fail("malformed value name");
      p = 1 + end;
    }
    while (p < s.size() && IsSpace(s[p]))
      ++p;
    if (p >= s.size() || s[p] != '=')
      return Fail("malformed value (no '=' after the name)");
    ++p;
    while (p < s.size() && IsSpace(s[p]))
      ++p;
    std::string_view data = s.substr(p);
    bool ok;
    if (data.substr(0, 1) == "\"")
      ok = ParseString(data.substr(1), 1, value);
    else if (data.substr(0, 5) == "str:\"")
      ok = ParseString(data.substr(5), 1, value);
    else if (data.substr(0, 8) == "str(2):\"")
      ok = ParseString(data.substr(8), 2, value);
    else if (data.substr(0, 8) == "str(7):\"")
      ok = ParseString(data.substr(8), 7, value);
    else if (data.substr(0, 6) == "dword:")
      ok = ParseDword(data.substr(6), value);
    else if (data.substr(0, 4) == "hex:")
      ok = ParseHex(data.substr(4), 3, value);
    else if (data.substr(0, 4) == "hex(")
      ok = ParseTypedHex(data.substr(4), value);
    else
      return Fail("malformed value (unknown data type)");
    if (!ok)
      return false;
    if (RegistryValue* existing = key_->FindValue(value.name))
      *existing = std::move(value);
    else
      key_->values.push_back(std::move(value));
    return true;
  }

  bool ParseString(std::string_view s, uint32_t type, RegistryValue& value) {
    std::u16string text;
    size_t end = Unescape(s, '"', text);
    if (end == std::string_view::npos)
      return Fail("malformed string (no closing '\"' or bad UTF-8)");
    if (!OnlySpace(s.substr(end)))
      return Fail("unexpected text after the string");
    value.type = type;
    for (char16_t c : text) {
      value.data.push_back(static_cast<uint8_t>(c & 0xFF));
      value.data.push_back(static_cast<uint8_t>(c >> 8));
    }
    value.data.push_back(0);
    value.data.push_back(0);
    return true;
  }

  bool ParseDword(std::string_view s, RegistryValue& value) {
    uint32_t dw = 0;
    size_t p = 0;
    while (p < s.size() && HexDigitValue(s[p]) >= 0) {
      if (p == 8)
        return Fail("malformed dword (more than 8 hex digits)");
      dw = dw * 16 + HexDigitValue(s[p++]);
    }
    if (p == 0 || !OnlySpace(s.substr(p)))
      return Fail("malformed dword");
    value.type = 4;
    value.data = {static_cast<uint8_t>(dw), static_cast<uint8_t>(dw >> 8),
                  static_cast<uint8_t>(dw >> 16), static_cast<uint8_t>(dw >> 24)};
    return true;
  }

  bool ParseTypedHex(std::string_view s, RegistryValue& value) {
    uint64_t type = 0;
    size_t p = 0;
    while (p < s.size() && HexDigitValue(s[p]) >= 0 && p < 8)
      type = type * 16 + HexDigitValue(s[p++]);
    if (p == 0 || s.substr(p, 2) != "):")
      return Fail("malformed value type (expected hex(TYPE):)");
    return ParseHex(s.substr(p + 2), static_cast<uint32_t>(type), value);
  }

  // Bytes as two hex digits separated by commas; a trailing backslash continues the data on the
  // next line.
  bool ParseHex(std::string_view s, uint32_t type, RegistryValue& value) {
    value.type = type;
    size_t p = 0;
    for (;;) {
      while (p < s.size() && IsSpace(s[p]))
        ++p;
      if (p >= s.size())
        return true;
      if (s[p] == '\\' && OnlySpace(s.substr(p + 1))) {
        std::string_view next;
        if (!NextLine(next))
          return Fail("hex data continues past the end of the file");
        s = next;
        p = 0;
        continue;
      }
      if (p + 1 >= s.size() || HexDigitValue(s[p]) < 0 || HexDigitValue(s[p + 1]) < 0)
        return Fail("malformed hex data");
      value.data.push_back(
          static_cast<uint8_t>(HexDigitValue(s[p]) * 16 + HexDigitValue(s[p + 1])));
      p += 2;
      while (p < s.size() && IsSpace(s[p]))
        ++p;
      if (p < s.size() && s[p] == ',')
        ++p;
      else if (p < s.size() && s[p] != '\\')
        return Fail("malformed hex data");
    }
  }

  std::string_view text_;
  RegistryKey& root_;
  RegistryParseError& error_;
  RegistryKey* key_ = nullptr;
  size_t pos_ = 0;
  size_t lineNumber_ = 0;
};

} // namespace

int64_t RegistryNow() {
  auto since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  return since1970 / 100 + SecondsFrom1601To1970 * TicksPerSecond;
}

bool ParseRegistryFile(std::string_view text, RegistryKey& root, RegistryParseError& error) {
  return Parser(text, root, error).Run();
}

std::string FormatRegistryFile(const RegistryKey& root, std::u16string_view relativeTo) {
  std::string out = "WINE REGISTRY Version 2\n;; All keys relative to ";
  AppendEscaped(out, relativeTo, "[]");
  out += "\n\n#arch=win64\n";
  std::u16string path;
  AppendKey(out, root, path, true);
  return out;
}

} // namespace platform::host
