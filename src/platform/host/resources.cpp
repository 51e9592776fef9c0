// Host backend of resources: the trailer of the Linux executable, mapped.
#include "platform/resources.h"

#include "platform/errors.h"
#include "platform/host/path_mapping.h"
#include "platform/host/run_files.h"
#include "platform/text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

struct ResourceImageAccess {
  static std::unique_ptr<ResourceImage> Map(const std::string& hostPath);
  // The program's own bytes, without the trailer.
  static std::string_view ProgramBytes(const ResourceImage& image) {
    return {reinterpret_cast<const char*>(image.base_), static_cast<size_t>(image.executableEnd_)};
  }
};

namespace {

constexpr char Magic[8] = {'K', 'O', 'V', 'A', '-', 'R', 'E', 'S'};
constexpr uint32_t Version = 1;
constexpr size_t FooterSize = 32;
constexpr size_t EntryFixedSize = 2 + 2 + 8 + 8;

uint64_t Get(const uint8_t* p, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = value << 8 | p[i];
  return value;
}

void Put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t ErrnoError(int error) {
  return error == ENOENT ? ErrorFileNotFound : error == ENOSPC ? ErrorDiskFull : ErrorAccessDenied;
}

} // namespace

std::unique_ptr<ResourceImage> ResourceImageAccess::Map(const std::string& hostPath) {
  int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ErrnoError(errno));
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    SetLastError(ErrorAccessDenied);
    return nullptr;
  }
  std::unique_ptr<ResourceImage> image(new ResourceImage);
  image->length_ = static_cast<size_t>(st.st_size);
  image->executableEnd_ = image->length_;
  if (image->length_ > 0) {
    void* map = ::mmap(nullptr, image->length_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
      ::close(fd);
      SetLastError(ErrorNotEnoughMemory);
      return nullptr;
    }
    image->base_ = static_cast<const uint8_t*>(map);
  }
  ::close(fd);
  const uint8_t* base = image->base_;
  size_t length = image->length_;
  if (length < FooterSize || std::memcmp(base + length - FooterSize, Magic, 8) != 0)
    return image; // an executable without resources
  const uint8_t* footer = base + length - FooterSize;
  uint64_t version = Get(footer + 8, 4), count = Get(footer + 12, 4);
  uint64_t tableOffset = Get(footer + 16, 8), tableSize = Get(footer + 24, 8);
  auto damaged = [] {
    SetLastError(ErrorBadFormat);
    return nullptr;
  };
  if (version != Version || tableOffset > length - FooterSize ||
      tableSize != length - FooterSize - tableOffset || count > tableSize / EntryFixedSize)
    return damaged();
  uint64_t executableEnd = tableOffset;
  const uint8_t* p = base + tableOffset;
  const uint8_t* end = p + tableSize;
  for (uint64_t i = 0; i < count; ++i) {
    if (end - p < static_cast<ptrdiff_t>(EntryFixedSize))
      return damaged();
    ResourceEntry entry;
    entry.type = static_cast<uint16_t>(Get(p, 2));
    uint64_t nameLength = Get(p + 2, 2), offset = Get(p + 4, 8);
    entry.size = Get(p + 12, 8);
    p += EntryFixedSize;
    if (nameLength == 0 || static_cast<uint64_t>(end - p) < nameLength * 2 ||
        offset > tableOffset || entry.size > tableOffset - offset)
      return damaged();
    for (uint64_t c = 0; c < nameLength; ++c)
      entry.name += static_cast<char16_t>(Get(p + 2 * c, 2));
    p += nameLength * 2;
    executableEnd = std::min(executableEnd, offset);
    image->entries_.push_back(std::move(entry));
    image->offsets_.push_back(offset);
  }
  if (p != end)
    return damaged();
  image->executableEnd_ = executableEnd;
  return image;
}

ResourceImage::~ResourceImage() {
  if (base_)
    ::munmap(const_cast<uint8_t*>(base_), length_);
}

std::unique_ptr<ResourceImage> ResourceImage::Open(std::u16string_view path) {
  std::string hostPath;
  if (!host::MapToHostPath(path, hostPath))
    return nullptr;
  return ResourceImageAccess::Map(hostPath);
}

const ResourceImage* ResourceImage::Self() {
  static std::once_flag once;
  static std::unique_ptr<ResourceImage> self;
  static uint32_t error = 0;
  std::call_once(once, [] {
    self = ResourceImageAccess::Map("/proc/self/exe");
    if (!self)
      error = GetLastError();
  });
  if (!self)
    SetLastError(error);
  return self.get();
}

bool ResourceImage::Find(std::u16string_view name, uint16_t type, const void*& data,
                         uint64_t& size) const {
  if (entries_.empty()) {
    SetLastError(ErrorResourceDataNotFound);
    return false;
  }
  bool typeSeen = false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].type != type)
      continue;
    typeSeen = true;
    if (SameTextIgnoringCase(entries_[i].name, name)) {
      data = base_ + offsets_[i];
      size = entries_[i].size;
      return true;
    }
  }
  SetLastError(typeSeen ? ErrorResourceNameNotFound : ErrorResourceTypeNotFound);
  return false;
}

bool FindResource(std::u16string_view name, uint16_t type, const void*& data, uint64_t& size) {
  const ResourceImage* self = ResourceImage::Self();
  return self && self->Find(name, type, data, size);
}

bool AppendResources(std::u16string_view sourceExecutable, std::u16string_view targetExecutable,
                     const std::vector<ResourceInput>& resources) {
  std::string sourcePath, targetPath;
  if (!host::MapToHostPath(sourceExecutable, sourcePath) ||
      !host::MapToHostPath(targetExecutable, targetPath))
    return false;
  auto source = ResourceImageAccess::Map(sourcePath);
  if (!source)
    return false;
  for (const auto& input : resources) {
    if (input.name.empty() || input.name.size() > 0xFFFF) {
      SetLastError(ErrorInvalidParameter);
      return false;
    }
  }
  struct Piece {
    const ResourceInput* input;
    std::u16string name;
    uint16_t type;
    std::string_view data;
  };
  std::vector<Piece> pieces;
  const auto& kept = source->Entries();
  for (size_t i = 0; i < kept.size(); ++i) {
    bool replaced = false;
    for (const auto& input : resources)
      replaced |= input.type == kept[i].type && SameTextIgnoringCase(input.name, kept[i].name);
    const void* data = nullptr;
    uint64_t size = 0;
    source->Find(kept[i].name, kept[i].type, data, size);
    if (!replaced)
      pieces.push_back({nullptr, kept[i].name, kept[i].type,
                        std::string_view(static_cast<const char*>(data), size)});
  }
  for (const auto& input : resources)
    pieces.push_back({&input, input.name, input.type, input.data});

  std::string temp = targetPath + ".new." + std::to_string(::getpid());
  struct stat st;
  mode_t mode = ::stat(sourcePath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0755;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    SetLastError(ErrnoError(errno));
    return false;
  }
  std::string_view program = ResourceImageAccess::ProgramBytes(*source);
  uint64_t position = program.size();
  bool ok = host::WriteFully(fd, program.data(), program.size());
  std::string table;
  for (const auto& piece : pieces) {
    ok = ok && host::WriteFully(fd, piece.data.data(), piece.data.size());
    Put(table, piece.type, 2);
    Put(table, piece.name.size(), 2);
    Put(table, position, 8);
    Put(table, piece.data.size(), 8);
    for (char16_t c : piece.name)
      Put(table, c, 2);
    position += piece.data.size();
  }
  std::string footer(Magic, sizeof Magic);
  Put(footer, Version, 4);
  Put(footer, pieces.size(), 4);
  Put(footer, position, 8);
  Put(footer, table.size(), 8);
  ok = ok && host::WriteFully(fd, table.data(), table.size()) &&
       host::WriteFully(fd, footer.data(), footer.size());
  int error = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), targetPath.c_str()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    SetLastError(ErrnoError(error));
  }
  return ok;
}

void ReleaseResourcePages(const void* data, uint64_t size) {
  // The mapping is private and never written, so dropping its pages loses nothing.
  const uintptr_t pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  uintptr_t start = reinterpret_cast<uintptr_t>(data);
  uintptr_t end = start + size;
  start = (start + pageSize - 1) & ~(pageSize - 1);
  end &= ~(pageSize - 1);
  if (end > start)
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

} // namespace platform
