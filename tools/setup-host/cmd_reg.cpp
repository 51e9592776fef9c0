// setup-host reg: query, set and delete keys and values of the emulated machine's registry,
// printed as Windows' reg tool prints them.
#include "command.h"
#include "platform/errors.h"
#include "platform/host/registry_file.h"
#include "platform/host/registry_store.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace setup_host {
namespace {

using namespace platform;

const char* const Usage =
    "usage: setup-host reg query KEY [VALUE] [--view 32|64]\n"
    "       setup-host reg set KEY VALUE TYPE DATA [--view 32|64]\n"
    "       setup-host reg delete KEY [VALUE] [--view 32|64]\n\n"
    "KEY is ROOT\\PATH with ROOT one of HKLM, HKCU, HKU, HKCR (or their HKEY_... names).\n"
    "VALUE \"\" is the key's default value. TYPE is REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ\n"
    "(strings separated by \\0), REG_DWORD, REG_QWORD (decimal or 0x hex), REG_BINARY\n"
    "(hex digits) or REG_NONE (hex digits).\n"
    "--view chooses the registry view: 64 (the default) shows keys where they are stored,\n"
    "32 shows them as the 32-bit setup sees them (HKLM\\Software is Software\\Wow6432Node).\n"
    "query prints the key's values and subkeys, or the one value; delete removes the value,\n"
    "or the key with everything below it. Exit code 1: the key or value does not exist.\n";

struct Root {
  const char* shortName;
  const char* longName;
  HKey key;
};
constexpr Root Roots[] = {
    {"HKLM", "HKEY_LOCAL_MACHINE", HKeyLocalMachine},
    {"HKCU", "HKEY_CURRENT_USER", HKeyCurrentUser},
    {"HKU", "HKEY_USERS", HKeyUsers},
    {"HKCR", "HKEY_CLASSES_ROOT", HKeyClassesRoot},
};

struct KeyName {
  const Root* root = nullptr;
  std::u16string path; // below the root, without a trailing backslash
  std::u16string Display() const {
    return Utf8ToUtf16(root->longName) + (path.empty() ? u"" : u"\\" + path);
  }
};

KeyName ParseKey(const std::string& text) {
  std::u16string key = Utf8ToUtf16(text);
  size_t sep = key.find(u'\\');
  std::u16string rootName = key.substr(0, sep);
  for (const auto& root : Roots) {
    if (host::CompareRegistryNames(rootName, Utf8ToUtf16(root.shortName)) == 0 ||
        host::CompareRegistryNames(rootName, Utf8ToUtf16(root.longName)) == 0) {
      KeyName name{&root, sep == std::u16string::npos ? u"" : key.substr(sep + 1)};
      while (!name.path.empty() && name.path.back() == u'\\')
        name.path.pop_back();
      return name;
    }
  }
  throw UsageError("unknown root key in '" + text + "' (use HKLM, HKCU, HKU or HKCR)");
}

// Splits off --view; returns the positional arguments.
Args TakeView(const Args& args, uint32_t& view) {
  Args positional;
  view = KeyWow64_64Key;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--view") {
      if (i + 1 >= args.size() || (args[i + 1] != "32" && args[i + 1] != "64"))
        throw UsageError("--view takes 32 or 64");
      view = args[++i] == "32" ? KeyWow64_32Key : KeyWow64_64Key;
    } else {
      positional.push_back(args[i]);
    }
  }
  return positional;
}

// Reports a failed registry call: exit 1 for a missing key or value, 2 otherwise.
int Failed(uint32_t rc, const KeyName& key) {
  if (rc == ErrorFileNotFound || rc == ErrorPathNotFound) {
    std::fprintf(stderr, "ERROR: The system was unable to find the specified registry key or "
                         "value.\n");
    return 1;
  }
  if (rc == ErrorRegistryCorrupt) {
    std::fprintf(stderr, "%s\n", host::LastRegistryCorruption().c_str());
    return 2;
  }
  std::u16string message = SysErrorMessage(rc);
  while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r'))
    message.pop_back();
  throw ToolError(Utf16ToUtf8(key.Display()) + ": " + Utf16ToUtf8(message));
}

const char* TypeName(uint32_t type) {
  switch (type) {
  case RegNone:
    return "REG_NONE";
  case RegSz:
    return "REG_SZ";
  case RegExpandSz:
    return "REG_EXPAND_SZ";
  case RegBinary:
    return "REG_BINARY";
  case RegDword:
    return "REG_DWORD";
  case RegDwordBigEndian:
    return "REG_DWORD_BIG_ENDIAN";
  case RegLink:
    return "REG_LINK";
  case RegMultiSz:
    return "REG_MULTI_SZ";
  case RegQword:
    return "REG_QWORD";
  default:
    return nullptr;
  }
}

std::u16string Hex(const std::vector<uint8_t>& data) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  std::u16string out;
  for (uint8_t b : data) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::u16string FormatData(uint32_t type, const std::vector<uint8_t>& data) {
  char buffer[32];
  if ((type == RegDword && data.size() == 4) || (type == RegQword && data.size() == 8)) {
    unsigned long long n = 0;
    for (size_t i = data.size(); i-- > 0;)
      n = (n << 8) | data[i];
    std::snprintf(buffer, sizeof(buffer), "0x%llx", n);
    return Utf8ToUtf16(buffer);
  }
  if (type == RegSz || type == RegExpandSz)
    return RegDataToString(data);
  if (type == RegMultiSz) {
    std::u16string out;
    const std::vector<std::u16string> strings = RegDataToEveryString(data);
    for (size_t i = 0; i < strings.size(); ++i)
      out += (i == 0 ? u"" : u"\\0") + strings[i];
    return out;
  }
  return Hex(data);
}

void PrintValue(const std::u16string& name, uint32_t type, const std::vector<uint8_t>& data) {
  std::u16string typeName;
  if (const char* known = TypeName(type))
    typeName = Utf8ToUtf16(known);
  else
    typeName = Utf8ToUtf16("REG_0x" + std::to_string(type));
  PrintLine(u"    " + (name.empty() ? u"(Default)" : name) + u"    " + typeName + u"    " +
            FormatData(type, data));
}

// RAII for a key handle.
class Key {
public:
  ~Key() {
    if (open_)
      RegCloseKey(handle_);
  }
  uint32_t Open(const KeyName& name, uint32_t access, bool create = false) {
    uint32_t rc = create ? RegCreateKeyEx(name.root->key, name.path, access, handle_)
                         : RegOpenKeyEx(name.root->key, name.path, access, handle_);
    open_ = rc == ErrorSuccess;
    return rc;
  }
  HKey get() const { return handle_; }

private:
  HKey handle_{};
  bool open_ = false;
};

int Query(const Args& args, uint32_t view) {
  if (args.empty() || args.size() > 2)
    throw UsageError("query takes KEY [VALUE]");
  KeyName name = ParseKey(args[0]);
  Key key;
  if (uint32_t rc = key.Open(name, KeyRead | view); rc != ErrorSuccess)
    return Failed(rc, name);
  if (args.size() == 2) {
    RegValue value;
    std::u16string valueName = Utf8ToUtf16(args[1]);
    if (uint32_t rc = RegReadValue(key.get(), valueName, value); rc != ErrorSuccess)
      return Failed(rc, name);
    PrintLine(u"");
    PrintLine(name.Display());
    PrintValue(valueName, value.type, value.data);
    PrintLine(u"");
    return 0;
  }
  PrintLine(u"");
  PrintLine(name.Display());
  uint32_t rc;
  std::u16string entry;
  uint32_t type;
  std::vector<uint8_t> data;
  for (uint32_t i = 0; (rc = RegEnumValue(key.get(), i, entry, &type, &data)) == ErrorSuccess; ++i)
    PrintValue(entry, type, data);
  if (rc != ErrorNoMoreItems)
    return Failed(rc, name);
  PrintLine(u"");
  for (uint32_t i = 0; (rc = RegEnumKeyEx(key.get(), i, entry)) == ErrorSuccess; ++i)
    PrintLine(name.Display() + u"\\" + entry);
  if (rc != ErrorNoMoreItems)
    return Failed(rc, name);
  return 0;
}

std::optional<unsigned long long> ParseNumber(const std::string& text, unsigned long long max) {
  if (text.empty())
    return std::nullopt;
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  std::string digits = hex ? text.substr(2) : text;
  const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
  if (digits.empty() || digits.size() > 20 ||
      digits.find_first_not_of(allowed) != std::string::npos)
    return std::nullopt;
  errno = 0;
  unsigned long long n = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  if (errno == ERANGE || n > max)
    return std::nullopt;
  return n;
}

std::vector<uint8_t> ParseData(const std::string& type, const std::string& text,
                               uint32_t& typeCode) {
  std::u16string utf16 = Utf8ToUtf16(text);
  if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
    typeCode = type == "REG_SZ" ? RegSz : RegExpandSz;
    return StringToRegData(utf16);
  }
  if (type == "REG_MULTI_SZ") {
    typeCode = RegMultiSz;
    std::vector<std::u16string> strings;
    size_t start = 0;
    for (;;) {
      size_t sep = utf16.find(u"\\0", start);
      std::u16string part = utf16.substr(start, sep == std::u16string::npos ? sep : sep - start);
      if (part.empty() && sep != std::u16string::npos)
        throw UsageError("REG_MULTI_SZ data cannot hold an empty string");
      if (!part.empty())
        strings.push_back(part);
      if (sep == std::u16string::npos)
        break;
      start = sep + 2;
    }
    return MultiStringToRegData(strings);
  }
  if (type == "REG_DWORD" || type == "REG_QWORD") {
    bool dword = type == "REG_DWORD";
    typeCode = dword ? RegDword : RegQword;
    auto n = ParseNumber(text, dword ? 0xFFFFFFFFull : ~0ull);
    if (!n)
      throw UsageError("'" + text + "' is not a " + (dword ? "32" : "64") +
                       "-bit number (decimal or 0x hex)");
    std::vector<uint8_t> data;
    for (int i = 0; i < (dword ? 4 : 8); ++i)
      data.push_back(static_cast<uint8_t>(*n >> (8 * i)));
    return data;
  }
  if (type == "REG_BINARY" || type == "REG_NONE") {
    typeCode = type == "REG_BINARY" ? RegBinary : RegNone;
    std::string digits;
    for (char c : text)
      if (c != ',' && c != ' ')
        digits += c;
    if (digits.size() % 2 ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      throw UsageError("'" + text + "' is not hex data (pairs of hex digits)");
    std::vector<uint8_t> data;
    for (size_t i = 0; i < digits.size(); i += 2)
      data.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return data;
  }
  throw UsageError("unknown value type '" + type + "'");
}

int Set(const Args& args, uint32_t view) {
  if (args.size() != 4)
    throw UsageError("set takes KEY VALUE TYPE DATA");
  KeyName name = ParseKey(args[0]);
  uint32_t type = RegNone;
  std::vector<uint8_t> data = ParseData(args[2], args[3], type);
  Key key;
  if (uint32_t rc = key.Open(name, KeyWrite | view, true); rc != ErrorSuccess)
    return Failed(rc, name);
  uint32_t rc = RegSetValueEx(key.get(), Utf8ToUtf16(args[1]), type, data.data(),
                              static_cast<uint32_t>(data.size()));
  return rc == ErrorSuccess ? 0 : Failed(rc, name);
}

int Delete(const Args& args, uint32_t view) {
  if (args.empty() || args.size() > 2)
    throw UsageError("delete takes KEY [VALUE]");
  KeyName name = ParseKey(args[0]);
  if (args.size() == 2) {
    Key key;
    if (uint32_t rc = key.Open(name, KeyWrite | view); rc != ErrorSuccess)
      return Failed(rc, name);
    uint32_t rc = RegDeleteValue(key.get(), Utf8ToUtf16(args[1]));
    return rc == ErrorSuccess ? 0 : Failed(rc, name);
  }
  Key root;
  KeyName rootName{name.root, u""};
  if (uint32_t rc = root.Open(rootName, KeyAllAccess | view); rc != ErrorSuccess)
    return Failed(rc, name);
  if (name.path.empty())
    throw UsageError("a root key cannot be deleted");
  uint32_t rc = RegDeleteTree(root.get(), name.path);
  return rc == ErrorSuccess ? 0 : Failed(rc, name);
}

} // namespace

int CmdReg(const Args& args) {
  if (IsHelp(args) || args.empty()) {
    std::fputs(Usage, args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  uint32_t view;
  Args positional = TakeView(args, view);
  if (positional.empty())
    throw UsageError("missing action (query, set or delete)");
  std::string action = positional[0];
  positional.erase(positional.begin());
  if (action == "query")
    return Query(positional, view);
  if (action == "set")
    return Set(positional, view);
  if (action == "delete")
    return Delete(positional, view);
  throw UsageError("unknown action '" + action + "' (query, set or delete)");
}

} // namespace setup_host
