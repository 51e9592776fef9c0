// Host backend: encoding and decoding of .lnk files.
#include "platform/host/shell_link.h"

#include "platform/text.h"

#include <cstring>

namespace platform::host {
namespace {

constexpr uint32_t HeaderSize = 0x4C;
constexpr uint8_t LinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
enum : uint32_t {
  HasLinkTargetIdList = 0x1,
  HasLinkInfo = 0x2,
  HasName = 0x4,
  HasRelativePath = 0x8,
  HasWorkingDir = 0x10,
  HasArguments = 0x20,
  HasIconLocation = 0x40,
  IsUnicode = 0x80,
};
enum : uint32_t { VolumeIdAndLocalBasePath = 0x1, CommonNetworkRelativeLinkAndPathSuffix = 0x2 };
constexpr uint32_t DriveFixed = 3;
constexpr uint32_t SwShowNormal = 1;

void Put32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
void Put16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}
void Set32(std::string& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Bounds-checked little-endian reads over the file's bytes.
class Reader {
public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool U16(size_t at, uint16_t& value) const {
    if (at > bytes_.size() || bytes_.size() - at < 2)
      return false;
    value = static_cast<uint16_t>(Byte(at) | Byte(at + 1) << 8);
    return true;
  }
  bool U32(size_t at, uint32_t& value) const {
    if (at > bytes_.size() || bytes_.size() - at < 4)
      return false;
    value = Byte(at) | Byte(at + 1) << 8 | Byte(at + 2) << 16 |
            static_cast<uint32_t>(Byte(at + 3)) << 24;
    return true;
  }
  // A NUL-terminated string of bytes starting at `at` and ending before `end`.
  bool AnsiZ(size_t at, size_t end, std::string& value) const {
    if (at >= end || end > bytes_.size())
      return false;
    size_t nul = bytes_.find('\0', at);
    if (nul == std::string_view::npos || nul >= end)
      return false;
    value = std::string(bytes_.substr(at, nul - at));
    return true;
  }
  bool UnicodeZ(size_t at, size_t end, std::u16string& value) const {
    value.clear();
    for (size_t i = at; i + 1 < end && i + 1 < bytes_.size(); i += 2) {
      char16_t c = static_cast<char16_t>(Byte(i) | Byte(i + 1) << 8);
      if (c == 0)
        return true;
      value += c;
    }
    return false;
  }
  size_t Size() const { return bytes_.size(); }

private:
  uint32_t Byte(size_t at) const { return static_cast<uint8_t>(bytes_[at]); }
  std::string_view bytes_;
};

bool Ansi(unsigned codePage, const std::string& bytes, std::u16string& text) {
  return MultiByteToUtf16(codePage, bytes, text);
}

bool DecodeLinkInfo(const Reader& r, size_t start, unsigned codePage, std::u16string& target) {
  uint32_t size = 0, headerSize = 0, flags = 0, localOffset = 0, networkOffset = 0,
           suffixOffset = 0;
  if (!r.U32(start, size) || size < 0x1C || start + size > r.Size() ||
      !r.U32(start + 4, headerSize) || headerSize < 0x1C || headerSize > size ||
      !r.U32(start + 8, flags) || !r.U32(start + 16, localOffset) ||
      !r.U32(start + 20, networkOffset) || !r.U32(start + 24, suffixOffset))
    return false;
  size_t end = start + size;
  std::u16string base, suffix;
  std::string ansi;
  if (headerSize >= 0x24) {
    uint32_t localUnicode = 0, suffixUnicode = 0;
    if (!r.U32(start + 28, localUnicode) || !r.U32(start + 32, suffixUnicode))
      return false;
    if ((flags & VolumeIdAndLocalBasePath) && localUnicode &&
        !r.UnicodeZ(start + localUnicode, end, base))
      return false;
    if (suffixUnicode && !r.UnicodeZ(start + suffixUnicode, end, suffix))
      return false;
  }
  if (base.empty() && (flags & VolumeIdAndLocalBasePath)) {
    if (!r.AnsiZ(start + localOffset, end, ansi) || !Ansi(codePage, ansi, base))
      return false;
  }
  if (base.empty() && (flags & CommonNetworkRelativeLinkAndPathSuffix)) {
    // CommonNetworkRelativeLink: size, flags, NetNameOffset, DeviceNameOffset, provider.
    size_t link = start + networkOffset;
    uint32_t netNameOffset = 0;
    if (!r.U32(link + 8, netNameOffset) || !r.AnsiZ(link + netNameOffset, end, ansi) ||
        !Ansi(codePage, ansi, base))
      return false;
    if (!base.empty() && base.back() != u'\\')
      base += u'\\';
  }
  if (suffix.empty() && suffixOffset) {
    if (!r.AnsiZ(start + suffixOffset, end, ansi) || !Ansi(codePage, ansi, suffix))
      return false;
  }
  target = base + suffix;
  return !target.empty();
}

} // namespace

std::string EncodeShellLink(std::u16string_view targetPath, uint32_t targetAttributes,
                            uint64_t targetSize, unsigned ansiCodePage) {
  std::string out;
  Put32(out, HeaderSize);
  out.append(reinterpret_cast<const char*>(LinkClsid), sizeof LinkClsid);
  Put32(out, HasLinkInfo | IsUnicode);
  Put32(out, targetAttributes);
  out.append(24, '\0'); // creation, access and write times: unknown
  Put32(out, targetSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(targetSize));
  Put32(out, 0); // icon index
  Put32(out, SwShowNormal);
  Put16(out, 0);        // hot key
  out.append(10, '\0'); // reserved

  // LinkInfo: a 0x24-byte header (with the Unicode offsets), VolumeID, the ANSI local base
  // path, the empty common path suffix, then the Unicode local base path and suffix.
  std::string ansiPath;
  Utf16ToMultiByte(ansiCodePage, targetPath, ansiPath);
  size_t start = out.size();
  constexpr uint32_t infoHeader = 0x24;
  constexpr uint32_t volumeSize = 0x11; // 16 bytes of fields and an empty label
  uint32_t localOffset = infoHeader + volumeSize;
  uint32_t suffixOffset = localOffset + static_cast<uint32_t>(ansiPath.size()) + 1;
  uint32_t localUnicode = suffixOffset + 1;
  uint32_t suffixUnicode = localUnicode + 2 * static_cast<uint32_t>(targetPath.size() + 1);
  uint32_t total = suffixUnicode + 2;
  Put32(out, total);
  Put32(out, infoHeader);
  Put32(out, VolumeIdAndLocalBasePath);
  Put32(out, infoHeader); // VolumeID right after the header
  Put32(out, localOffset);
  Put32(out, 0); // no network part
  Put32(out, suffixOffset);
  Put32(out, localUnicode);
  Put32(out, suffixUnicode);
  Put32(out, volumeSize);
  Put32(out, DriveFixed);
  Put32(out, 0);    // drive serial number
  Put32(out, 0x10); // the label follows the four fields
  out += '\0';      // empty label
  out += ansiPath;
  out += '\0';
  out += '\0'; // empty common path suffix
  for (char16_t c : targetPath)
    Put16(out, c);
  Put16(out, 0);
  Put16(out, 0); // empty Unicode suffix
  Set32(out, start, static_cast<uint32_t>(out.size() - start));
  Put32(out, 0); // terminal block
  return out;
}

bool DecodeShellLink(std::string_view bytes, std::u16string_view linkFolder, unsigned ansiCodePage,
                     std::u16string& targetPath) {
  Reader r(bytes);
  uint32_t headerSize = 0, flags = 0;
  if (!r.U32(0, headerSize) || headerSize != HeaderSize || bytes.size() < HeaderSize ||
      std::memcmp(bytes.data() + 4, LinkClsid, sizeof LinkClsid) != 0 || !r.U32(20, flags))
    return false;
  size_t at = HeaderSize;
  if (flags & HasLinkTargetIdList) {
    uint16_t idListSize = 0;
    if (!r.U16(at, idListSize))
      return false;
    at += 2 + idListSize;
  }
  std::u16string fromInfo;
  if (flags & HasLinkInfo) {
    uint32_t infoSize = 0;
    if (!r.U32(at, infoSize) || infoSize < 4 || !DecodeLinkInfo(r, at, ansiCodePage, fromInfo))
      fromInfo.clear();
    if (infoSize < 4)
      return false;
    at += infoSize;
  }
  if (!fromInfo.empty()) {
    targetPath = fromInfo;
    return true;
  }
  // StringData, in order: name, relative path, ...
  bool unicode = flags & IsUnicode;
  for (uint32_t flag : {HasName, HasRelativePath}) {
    if (!(flags & flag))
      continue;
    uint16_t count = 0;
    if (!r.U16(at, count))
      return false;
    size_t length = unicode ? 2u * count : count;
    if (at + 2 + length > bytes.size())
      return false;
    if (flag == HasRelativePath) {
      std::u16string relative;
      if (unicode) {
        for (size_t i = 0; i < count; ++i)
          relative += static_cast<char16_t>(static_cast<uint8_t>(bytes[at + 2 + 2 * i]) |
                                            static_cast<uint8_t>(bytes[at + 3 + 2 * i]) << 8);
      } else if (!MultiByteToUtf16(ansiCodePage, bytes.substr(at + 2, count), relative)) {
        return false;
      }
      if (relative.empty())
        return false;
      std::u16string folder(linkFolder);
      if (!folder.empty() && folder.back() != u'\\')
        folder += u'\\';
      // ".\x" or "..\x": left for the path layer to make full; the link's folder anchors it.
      targetPath = folder + relative;
      return true;
    }
    at += 2 + length;
  }
  return false;
}

} // namespace platform::host
