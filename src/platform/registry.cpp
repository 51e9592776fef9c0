// The registry conveniences and value encodings, written once on top of each backend's Reg*.
#include "platform/registry.h"

#include "platform/errors.h"

namespace platform {

std::vector<uint8_t> StringToRegData(std::u16string_view text) {
  std::vector<uint8_t> data;
  data.reserve((text.size() + 1) * 2);
  for (char16_t c : text) {
    data.push_back(static_cast<uint8_t>(c & 0xFF));
    data.push_back(static_cast<uint8_t>(c >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  return data;
}

std::vector<uint8_t> MultiStringToRegData(const std::vector<std::u16string>& strings) {
  std::vector<uint8_t> data;
  for (const auto& s : strings) {
    auto one = StringToRegData(s);
    data.insert(data.end(), one.begin(), one.end());
  }
  data.push_back(0);
  data.push_back(0);
  return data;
}

namespace {

// The data as UTF-16 code units; an odd last byte (never written by Windows for text) is
// dropped.
std::u16string CodeUnits(const std::vector<uint8_t>& data) {
  std::u16string units;
  units.reserve(data.size() / 2);
  for (size_t i = 0; i + 1 < data.size(); i += 2)
    units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  return units;
}

} // namespace

std::u16string RegDataToString(const std::vector<uint8_t>& data) {
  std::u16string units = CodeUnits(data);
  return units.substr(0, units.find(u'\0'));
}

std::vector<std::u16string> RegDataToMultiString(const std::vector<uint8_t>& data) {
  std::u16string units = CodeUnits(data);
  std::vector<std::u16string> strings;
  size_t start = 0;
  while (start < units.size()) {
    size_t end = units.find(u'\0', start);
    if (end == std::u16string::npos)
      end = units.size();
    if (end == start)
      break;
    strings.push_back(units.substr(start, end - start));
    start = end + 1;
  }
  return strings;
}

std::vector<std::u16string> RegDataToEveryString(const std::vector<uint8_t>& data) {
  const std::u16string all = CodeUnits(data);
  std::u16string_view units = all;
  // The list's final NUL, then the last string's own; what is left holds one NUL between
  // each two strings.
  for (int terminator = 0; terminator < 2 && !units.empty() && units.back() == u'\0'; ++terminator)
    units.remove_suffix(1);
  std::vector<std::u16string> strings;
  if (units.empty())
    return strings;
  size_t start = 0;
  for (;;) {
    const size_t end = units.find(u'\0', start);
    strings.emplace_back(units.substr(start, end == std::u16string_view::npos ? end : end - start));
    if (end == std::u16string_view::npos)
      return strings;
    start = end + 1;
  }
}

uint32_t RegReadValue(HKey key, std::u16string_view name, RegValue& value) {
  // The value may change between the two calls (another process writes); retry then.
  for (;;) {
    uint32_t size = 0;
    uint32_t rc = RegQueryValueEx(key, name, nullptr, nullptr, &size);
    if (rc != ErrorSuccess)
      return rc;
    std::vector<uint8_t> data(size);
    uint32_t type = RegNone;
    rc = RegQueryValueEx(key, name, &type, data.data(), &size);
    if (rc == ErrorMoreData)
      continue;
    if (rc != ErrorSuccess)
      return rc;
    data.resize(size);
    value.type = type;
    value.data = std::move(data);
    return ErrorSuccess;
  }
}

uint32_t RegReadString(HKey key, std::u16string_view name, std::u16string& value) {
  RegValue raw;
  uint32_t rc = RegReadValue(key, name, raw);
  if (rc != ErrorSuccess)
    return rc;
  if (raw.type != RegSz && raw.type != RegExpandSz)
    return ErrorUnsupportedType;
  value = RegDataToString(raw.data);
  return ErrorSuccess;
}

uint32_t RegReadDword(HKey key, std::u16string_view name, uint32_t& value) {
  RegValue raw;
  uint32_t rc = RegReadValue(key, name, raw);
  if (rc != ErrorSuccess)
    return rc;
  if (raw.type != RegDword || raw.data.size() != 4)
    return ErrorUnsupportedType;
  value = raw.data[0] | (raw.data[1] << 8) | (raw.data[2] << 16) |
          (static_cast<uint32_t>(raw.data[3]) << 24);
  return ErrorSuccess;
}

uint32_t RegWriteString(HKey key, std::u16string_view name, std::u16string_view value,
                        uint32_t type) {
  auto data = StringToRegData(value);
  return RegSetValueEx(key, name, type, data.data(), static_cast<uint32_t>(data.size()));
}

uint32_t RegWriteDword(HKey key, std::u16string_view name, uint32_t value) {
  uint8_t data[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                     static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return RegSetValueEx(key, name, RegDword, data, 4);
}

} // namespace platform
