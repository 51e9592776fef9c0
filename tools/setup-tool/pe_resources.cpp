// The PE resource section, read and rebuilt. Offsets and sizes of the headers are those of the
// PE/COFF format; every number is little-endian.
#include "pe_resources.h"

#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace setup_tool::pe {
namespace {

constexpr uint32_t SectionHeaderSize = 40;
constexpr uint32_t DirectoryResource = 2, DirectorySecurity = 4, DirectoryRelocations = 5;
// Initialised data, readable: what resource compilers give the section.
constexpr uint32_t ResourceSectionFlags = 0x40000040;
// The loader follows at most type, name and language; deeper trees are damage.
constexpr int TreeDepth = 3;

uint32_t AlignUp(uint64_t value, uint32_t alignment) {
  uint64_t aligned = (value + alignment - 1) / alignment * alignment;
  if (aligned > UINT32_MAX)
    throw PeError("the image would exceed 4 GiB");
  return static_cast<uint32_t>(aligned);
}

void Put(std::string& out, size_t offset, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The order the loader's binary search expects: names before numbers, names by code unit
// (they are stored upper-case), numbers ascending.
bool KeyLess(const ResourceKey& a, const ResourceKey& b) {
  if (a.text.empty() != b.text.empty())
    return !a.text.empty();
  return a.text.empty() ? a.id < b.id : a.text < b.text;
}

bool SameKey(const ResourceKey& a, const ResourceKey& b) {
  return a.text.empty() ? b.text.empty() && a.id == b.id
                        : platform::SameTextIgnoringCase(a.text, b.text);
}

// The loader upper-cases the name it is asked for before it searches, so stored names must be
// upper-case to be found at all.
ResourceKey StoredKey(const ResourceKey& key) {
  ResourceKey stored = key;
  for (char16_t& c : stored.text)
    c = platform::CharUpper(c);
  return stored;
}

// The PE checksum: 16-bit words summed with the carry folded back, the checksum field itself
// counted as zero, plus the file's length. Fed piece by piece, so an odd piece carries its
// last byte over to the next.
class Checksum {
public:
  explicit Checksum(uint64_t fieldOffset) : field_(fieldOffset) {}
  void Add(std::string_view bytes) {
    for (unsigned char c : bytes) {
      uint32_t value = (position_ >= field_ && position_ < field_ + 4) ? 0 : c;
      if (position_ % 2 == 0) {
        low_ = value;
      } else {
        sum_ += low_ | value << 8;
        sum_ = (sum_ & 0xFFFF) + (sum_ >> 16);
      }
      ++position_;
    }
  }
  uint32_t Result() const {
    uint64_t sum = sum_;
    if (position_ % 2 != 0)
      sum += low_;
    sum = (sum & 0xFFFF) + (sum >> 16);
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum + position_);
  }

private:
  uint64_t field_;
  uint64_t position_ = 0;
  uint64_t sum_ = 0;
  uint32_t low_ = 0;
};

// The new resource section: directory tables, data entries, name strings, then the data, each
// piece at an 8-byte boundary.
struct SectionImage {
  std::string tables;                 // everything before the first data
  std::vector<std::string_view> data; // in the order of the data entries
  std::vector<uint32_t> dataOffsets;  // from the start of the section
  uint32_t size = 0;                  // the section's virtual size
};

SectionImage BuildSection(const std::vector<PeResource>& sortedResources, uint32_t sectionRva) {
  // type -> name -> language, each level in the loader's order.
  struct KeyOrder {
    bool operator()(const ResourceKey& a, const ResourceKey& b) const { return KeyLess(a, b); }
  };
  std::map<ResourceKey, std::map<ResourceKey, std::map<uint16_t, const PeResource*>, KeyOrder>,
           KeyOrder>
      tree;
  for (const PeResource& resource : sortedResources)
    tree[resource.type][resource.name][resource.language] = &resource;

  uint32_t tableBytes = 16 + 8 * static_cast<uint32_t>(tree.size());
  uint32_t leafCount = 0;
  std::vector<const ResourceKey*> strings;
  for (const auto& [type, names] : tree) {
    tableBytes += 16 + 8 * static_cast<uint32_t>(names.size());
    if (!type.text.empty())
      strings.push_back(&type);
    for (const auto& [name, languages] : names) {
      tableBytes += 16 + 8 * static_cast<uint32_t>(languages.size());
      leafCount += static_cast<uint32_t>(languages.size());
      if (!name.text.empty())
        strings.push_back(&name);
    }
  }
  const uint32_t leavesStart = tableBytes;
  uint32_t stringsStart = leavesStart + 16 * leafCount;
  std::map<const ResourceKey*, uint32_t> stringOffsets;
  uint32_t end = stringsStart;
  for (const ResourceKey* key : strings) {
    stringOffsets[key] = end;
    end += 2 + 2 * static_cast<uint32_t>(key->text.size());
  }

  SectionImage image;
  image.tables.assign(AlignUp(end, 8), '\0');
  uint32_t dataEnd = static_cast<uint32_t>(image.tables.size());
  uint32_t nextTable = 0, nextLeaf = leavesStart;
  auto directory = [&](size_t named, size_t numbered) {
    uint32_t at = nextTable;
    // Characteristics, time stamp and version stay zero: nothing reads them, and a time stamp
    // would make two builds differ.
    Put(image.tables, at + 12, named, 2);
    Put(image.tables, at + 14, numbered, 2);
    nextTable += 16 + 8 * static_cast<uint32_t>(named + numbered);
    return at + 16;
  };
  auto entryKey = [&](uint32_t entry, const ResourceKey& key) {
    Put(image.tables, entry, key.text.empty() ? key.id : (0x80000000u | stringOffsets.at(&key)), 4);
  };
  auto counts = [](const auto& level) {
    size_t named = 0;
    for (const auto& item : level)
      named += !item.first.text.empty();
    return std::pair{named, level.size() - named};
  };

  auto [typesNamed, typesNumbered] = counts(tree);
  uint32_t typeEntry = directory(typesNamed, typesNumbered);
  for (const auto& [type, names] : tree) {
    entryKey(typeEntry, type);
    Put(image.tables, typeEntry + 4, 0x80000000u | nextTable, 4);
    typeEntry += 8;
    auto [namesNamed, namesNumbered] = counts(names);
    uint32_t nameEntry = directory(namesNamed, namesNumbered);
    for (const auto& [name, languages] : names) {
      entryKey(nameEntry, name);
      Put(image.tables, nameEntry + 4, 0x80000000u | nextTable, 4);
      nameEntry += 8;
      uint32_t languageEntry = directory(0, languages.size());
      for (const auto& [language, resource] : languages) {
        Put(image.tables, languageEntry, language, 4);
        Put(image.tables, languageEntry + 4, nextLeaf, 4);
        languageEntry += 8;
        if (resource->data.size() > UINT32_MAX - dataEnd)
          throw PeError("the resources exceed 4 GiB");
        Put(image.tables, nextLeaf, static_cast<uint64_t>(sectionRva) + dataEnd, 4);
        Put(image.tables, nextLeaf + 4, resource->data.size(), 4);
        Put(image.tables, nextLeaf + 8, resource->codePage, 4);
        nextLeaf += 16;
        image.data.push_back(resource->data);
        image.dataOffsets.push_back(dataEnd);
        dataEnd = AlignUp(static_cast<uint64_t>(dataEnd) + resource->data.size(), 8);
      }
    }
  }
  for (const auto& [key, offset] : stringOffsets) {
    Put(image.tables, offset, key->text.size(), 2);
    for (size_t i = 0; i < key->text.size(); ++i)
      Put(image.tables, offset + 2 + 2 * i, key->text[i], 2);
  }
  image.size = image.data.empty()
                   ? static_cast<uint32_t>(image.tables.size())
                   : image.dataOffsets.back() + static_cast<uint32_t>(image.data.back().size());
  return image;
}

} // namespace

bool LooksLikePe(std::string_view head) {
  return head.size() >= 2 && head[0] == 'M' && head[1] == 'Z';
}

PeImage::PeImage(std::string bytes) : bytes_(std::move(bytes)) {
  auto need = [this](uint64_t offset, uint64_t size, const char* what) {
    if (offset > bytes_.size() || size > bytes_.size() - offset)
      throw PeError(std::string("damaged PE file: the ") + what + " lies outside the file");
  };
  auto get = [this](uint64_t offset, int size) {
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(bytes_[offset + i]);
    return static_cast<uint32_t>(value);
  };
  need(0, 64, "DOS header");
  if (!LooksLikePe(bytes_))
    throw PeError("not a PE file: no MZ header");
  uint32_t peOffset = get(0x3C, 4);
  need(peOffset, 24, "PE header");
  if (std::memcmp(bytes_.data() + peOffset, "PE\0\0", 4) != 0)
    throw PeError("not a PE file: no PE signature");
  coffOffset_ = peOffset + 4;
  uint32_t sectionCount = get(coffOffset_ + 2, 2);
  optionalSize_ = get(coffOffset_ + 16, 2);
  optionalOffset_ = coffOffset_ + 20;
  need(optionalOffset_, optionalSize_, "optional header");
  if (optionalSize_ < 2)
    throw PeError("damaged PE file: no optional header");
  uint32_t magic = get(optionalOffset_, 2);
  uint32_t countOffset = magic == 0x10B ? 92 : magic == 0x20B ? 108 : 0;
  if (countOffset == 0)
    throw PeError("damaged PE file: unknown optional header kind");
  if (optionalSize_ < countOffset + 4)
    throw PeError("damaged PE file: the optional header is too short");
  directoryOffset_ = optionalOffset_ + countOffset + 4;
  directoryCount_ = std::min<uint32_t>(get(optionalOffset_ + countOffset, 4),
                                       (optionalSize_ - countOffset - 4) / 8);
  sectionAlignment_ = get(optionalOffset_ + 32, 4);
  fileAlignment_ = get(optionalOffset_ + 36, 4);
  sizeOfHeaders_ = get(optionalOffset_ + 60, 4);
  if (fileAlignment_ == 0 || sectionAlignment_ == 0)
    throw PeError("damaged PE file: zero alignment");
  sectionTableOffset_ = optionalOffset_ + optionalSize_;
  need(sectionTableOffset_, uint64_t{sectionCount} * SectionHeaderSize, "section table");
  for (uint32_t i = 0; i < sectionCount; ++i) {
    Section section;
    section.headerOffset = sectionTableOffset_ + i * SectionHeaderSize;
    section.virtualSize = get(section.headerOffset + 8, 4);
    section.virtualAddress = get(section.headerOffset + 12, 4);
    section.rawSize = get(section.headerOffset + 16, 4);
    section.rawPointer = get(section.headerOffset + 20, 4);
    if (section.rawSize > 0)
      need(section.rawPointer, section.rawSize, "data of a section");
    sections_.push_back(section);
  }
  ReadResourceTree();
}

std::string_view PeImage::RvaBytes(uint32_t rva, uint32_t size) const {
  for (const Section& section : sections_) {
    uint32_t inFile =
        std::min(section.virtualSize ? section.virtualSize : section.rawSize, section.rawSize);
    if (rva >= section.virtualAddress && rva - section.virtualAddress <= inFile &&
        size <= inFile - (rva - section.virtualAddress))
      return std::string_view(bytes_).substr(section.rawPointer + (rva - section.virtualAddress),
                                             size);
  }
  throw PeError("damaged PE file: resource data outside the file's sections");
}

void PeImage::ReadResourceTree() {
  if (directoryCount_ <= DirectoryResource)
    return;
  auto get = [](std::string_view bytes, uint64_t offset, int size) {
    if (offset > bytes.size() || static_cast<uint64_t>(size) > bytes.size() - offset)
      throw PeError("damaged PE file: the resource tree points outside its section");
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return static_cast<uint32_t>(value);
  };
  uint32_t rva = get(bytes_, directoryOffset_ + 8 * DirectoryResource, 4);
  uint32_t size = get(bytes_, directoryOffset_ + 8 * DirectoryResource + 4, 4);
  if (rva == 0 || size == 0)
    return;
  for (size_t i = 0; i < sections_.size(); ++i)
    if (sections_[i].virtualAddress == rva)
      resourceSection_ = static_cast<int>(i);
  if (resourceSection_ < 0)
    throw PeError("the resource directory does not start a section");
  const Section& section = sections_[resourceSection_];
  std::string_view tree = std::string_view(bytes_).substr(
      section.rawPointer,
      std::min(section.rawSize, section.virtualSize ? section.virtualSize : section.rawSize));

  auto key = [&](uint32_t value) {
    ResourceKey result;
    if (value & 0x80000000u) {
      uint32_t at = value & 0x7FFFFFFFu;
      uint32_t length = get(tree, at, 2);
      for (uint32_t i = 0; i < length; ++i)
        result.text += static_cast<char16_t>(get(tree, at + 2 + 2 * i, 2));
      if (result.text.empty())
        throw PeError("damaged PE file: an empty resource name");
    } else {
      if (value > 0xFFFF)
        throw PeError("damaged PE file: a resource id above 65535");
      result.id = static_cast<uint16_t>(value);
    }
    return result;
  };
  // Depth-first over the three levels; `path` holds the type and the name above a leaf.
  ResourceKey path[2];
  // Every entry takes 8 bytes of the section; more visits than that means directories shared
  // between entries, which only a crafted file has and which could multiply without end.
  uint64_t visitsLeft = tree.size() / 8;
  auto walk = [&](auto& self, uint32_t offset, int depth) -> void {
    uint32_t count = get(tree, offset + 12, 2) + get(tree, offset + 14, 2);
    for (uint32_t i = 0; i < count; ++i) {
      if (visitsLeft-- == 0)
        throw PeError("damaged PE file: the resource tree refers to itself");
      uint32_t entry = offset + 16 + 8 * i;
      uint32_t id = get(tree, entry, 4), target = get(tree, entry + 4, 4);
      bool isDirectory = (target & 0x80000000u) != 0;
      if (isDirectory != (depth < TreeDepth - 1))
        throw PeError("damaged PE file: the resource tree is not type, name, language");
      if (depth < TreeDepth - 1) {
        path[depth] = key(id);
        self(self, target & 0x7FFFFFFFu, depth + 1);
        continue;
      }
      if (id > 0xFFFF)
        throw PeError("damaged PE file: a resource language above 65535");
      PeResource resource;
      resource.type = path[0];
      resource.name = path[1];
      resource.language = static_cast<uint16_t>(id);
      resource.codePage = get(tree, target + 8, 4);
      resource.data = RvaBytes(get(tree, target, 4), get(tree, target + 4, 4));
      resources_.push_back(std::move(resource));
    }
  };
  walk(walk, 0, 0);
}

void PeImage::WriteWithResources(const std::vector<PeResource>& added, const fs::path& target,
                                 const fs::path& permissionsFrom) const {
  auto get = [this](uint64_t offset, int size) {
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(bytes_[offset + i]);
    return static_cast<uint32_t>(value);
  };
  auto directory = [&](uint32_t index) {
    return index < directoryCount_ ? get(directoryOffset_ + 8 * index, 4) : 0;
  };
  if (directory(DirectorySecurity) != 0)
    throw PeError("the stub is signed; build from the unsigned stub and sign the result");
  if (get(coffOffset_ + 8, 4) != 0)
    throw PeError("the stub carries a COFF symbol table after its sections; strip it");
  if (directoryCount_ <= DirectoryResource)
    throw PeError("the stub's optional header has no entry for resources");

  // The sections from the resource section on are rewritten; before it nothing moves.
  size_t firstMoved =
      resourceSection_ >= 0 ? static_cast<size_t>(resourceSection_) : sections_.size();
  uint32_t relocations = directory(DirectoryRelocations);
  if (resourceSection_ < 0 && !sections_.empty() &&
      sections_.back().virtualAddress == relocations && relocations != 0)
    firstMoved = sections_.size() - 1; // the new section goes before the relocations
  std::vector<size_t> tail;            // sections after the resource section, moved behind it
  for (size_t i = firstMoved; i < sections_.size(); ++i) {
    if (static_cast<int>(i) == resourceSection_)
      continue;
    if (sections_[i].virtualAddress != relocations || relocations == 0)
      throw PeError("the stub has a section after its resources other than the relocations");
    tail.push_back(i);
  }
  uint64_t fileEnd = sizeOfHeaders_, virtualEnd = 0;
  for (size_t i = 0; i < sections_.size(); ++i) {
    const Section& section = sections_[i];
    if (section.rawSize > 0 && section.rawPointer < fileEnd && i < firstMoved)
      throw PeError("the stub's sections are not in file order");
    if (section.rawSize > 0)
      fileEnd = std::max<uint64_t>(fileEnd, uint64_t{section.rawPointer} + section.rawSize);
    if (i < firstMoved)
      virtualEnd =
          std::max<uint64_t>(virtualEnd, uint64_t{section.virtualAddress} +
                                             std::max(section.virtualSize, section.rawSize));
  }
  if (fileEnd != bytes_.size())
    throw PeError("the stub has data after its last section");

  uint32_t headerCount = static_cast<uint32_t>(sections_.size()) + (resourceSection_ < 0);
  if (uint64_t{sectionTableOffset_} + uint64_t{headerCount} * SectionHeaderSize > sizeOfHeaders_)
    throw PeError("the stub's headers have no room for a resource section");

  // Where the moved sections start, in the file and in memory.
  uint64_t filePosition = sizeOfHeaders_;
  for (size_t i = 0; i < firstMoved; ++i)
    if (sections_[i].rawSize > 0)
      filePosition = std::max<uint64_t>(filePosition,
                                        uint64_t{sections_[i].rawPointer} + sections_[i].rawSize);
  uint32_t resourceRaw = AlignUp(filePosition, fileAlignment_);
  uint32_t resourceRva = resourceSection_ >= 0 ? sections_[resourceSection_].virtualAddress
                                               : AlignUp(virtualEnd, sectionAlignment_);

  // The stub's resources, less those replaced, and the added ones with names as stored.
  std::vector<PeResource> all;
  for (const PeResource& resource : resources_) {
    bool replaced = std::any_of(added.begin(), added.end(), [&](const PeResource& input) {
      return SameKey(input.type, resource.type) && SameKey(input.name, resource.name);
    });
    if (!replaced)
      all.push_back(resource);
  }
  for (const PeResource& input : added) {
    PeResource stored = input;
    stored.type = StoredKey(input.type);
    stored.name = StoredKey(input.name);
    all.push_back(std::move(stored));
  }
  for (PeResource& resource : all) {
    resource.type = StoredKey(resource.type);
    resource.name = StoredKey(resource.name);
  }
  SectionImage section = BuildSection(all, resourceRva);
  uint32_t resourceRawSize = AlignUp(section.size, fileAlignment_);

  std::string headers = bytes_.substr(0, resourceRaw);
  if (resourceSection_ < 0 && resourceRaw > bytes_.size())
    headers.resize(resourceRaw, '\0');
  auto writeSectionHeader = [&](uint32_t at, uint32_t virtualSize, uint32_t rva, uint32_t rawSize,
                                uint32_t rawPointer) {
    Put(headers, at + 8, virtualSize, 4);
    Put(headers, at + 12, rva, 4);
    Put(headers, at + 16, rawSize, 4);
    Put(headers, at + 20, rawPointer, 4);
  };
  // The resource section's header takes the place of the first moved one; the relocations'
  // headers follow it in the table as their data follows in the file.
  uint32_t headerAt = sectionTableOffset_ + static_cast<uint32_t>(firstMoved) * SectionHeaderSize;
  std::string resourceHeader(SectionHeaderSize, '\0');
  if (resourceSection_ >= 0)
    resourceHeader = bytes_.substr(sections_[resourceSection_].headerOffset, SectionHeaderSize);
  else {
    std::memcpy(resourceHeader.data(), ".rsrc\0\0\0", 8);
    Put(resourceHeader, 36, ResourceSectionFlags, 4);
  }
  std::vector<std::string> tailHeaders;
  for (size_t i : tail)
    tailHeaders.push_back(bytes_.substr(sections_[i].headerOffset, SectionHeaderSize));
  headers.replace(headerAt, SectionHeaderSize, resourceHeader);
  writeSectionHeader(headerAt, section.size, resourceRva, resourceRawSize, resourceRaw);

  uint64_t nextRaw = uint64_t{resourceRaw} + resourceRawSize;
  uint64_t nextRva = AlignUp(uint64_t{resourceRva} + section.size, sectionAlignment_);
  uint64_t imageEnd = nextRva;
  std::vector<std::string_view> tailData;
  for (size_t k = 0; k < tail.size(); ++k) {
    const Section& moved = sections_[tail[k]];
    uint32_t at = headerAt + static_cast<uint32_t>(k + 1) * SectionHeaderSize;
    headers.replace(at, SectionHeaderSize, tailHeaders[k]);
    uint32_t rva = AlignUp(nextRva, sectionAlignment_);
    uint32_t raw = moved.rawSize > 0 ? AlignUp(nextRaw, fileAlignment_) : 0;
    writeSectionHeader(at, moved.virtualSize, rva, moved.rawSize, raw);
    Put(headers, directoryOffset_ + 8 * DirectoryRelocations, rva, 4);
    tailData.push_back(std::string_view(bytes_).substr(moved.rawPointer, moved.rawSize));
    if (moved.rawSize > 0)
      nextRaw = uint64_t{raw} + moved.rawSize;
    nextRva = uint64_t{rva} + std::max(moved.virtualSize, moved.rawSize);
    imageEnd = AlignUp(nextRva, sectionAlignment_);
  }
  Put(headers, coffOffset_ + 2, headerCount, 2);
  Put(headers, directoryOffset_ + 8 * DirectoryResource, resourceRva, 4);
  Put(headers, directoryOffset_ + 8 * DirectoryResource + 4, section.size, 4);
  Put(headers, optionalOffset_ + 56, imageEnd, 4); // SizeOfImage
  uint32_t oldResourceRaw = resourceSection_ >= 0 ? sections_[resourceSection_].rawSize : 0;
  Put(headers, optionalOffset_ + 8, get(optionalOffset_ + 8, 4) - oldResourceRaw + resourceRawSize,
      4); // initialised data

  // The file: headers and untouched sections, the resource section, the relocations.
  std::vector<std::string_view> pieces{headers, section.tables};
  std::string zeros(std::max<uint32_t>(fileAlignment_, 8), '\0');
  uint64_t length = headers.size() + section.tables.size();
  auto padTo = [&](uint64_t position) {
    while (length < position) {
      size_t gap = static_cast<size_t>(std::min<uint64_t>(position - length, zeros.size()));
      pieces.push_back(std::string_view(zeros).substr(0, gap));
      length += gap;
    }
  };
  for (size_t i = 0; i < section.data.size(); ++i) {
    padTo(resourceRaw + uint64_t{section.dataOffsets[i]});
    pieces.push_back(section.data[i]);
    length += section.data[i].size();
  }
  padTo(uint64_t{resourceRaw} + resourceRawSize);
  for (std::string_view data : tailData) {
    padTo(AlignUp(length, fileAlignment_));
    pieces.push_back(data);
    length += data.size();
  }

  const uint32_t checksumOffset = optionalOffset_ + 64;
  Checksum checksum(checksumOffset);
  for (std::string_view piece : pieces)
    checksum.Add(piece);
  Put(headers, checksumOffset, checksum.Result(), 4);

  fs::path partial = target;
  partial += ".partial." + std::to_string(::getpid());
  try {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    for (std::string_view piece : pieces)
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    out.close();
    if (!out)
      throw std::runtime_error(partial.string() + ": " + std::strerror(errno));
    fs::permissions(partial, fs::status(permissionsFrom).permissions());
    fs::rename(partial, target);
  } catch (...) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    throw;
  }
}

} // namespace setup_tool::pe
