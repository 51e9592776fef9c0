// Raw-data resources of an executable: find one of the running program by name and type and
// read it in place; list them; and attach resources to a copy of an executable (what the
// vendor's build tool does to the setup stub).
//
// Threading: every function may be called from any thread; the views stay valid for the life
// of the process (running executable) or of the ResourceImage.
//
// Host backend: resources travel in a trailer appended to the Linux executable:
//   [executable][data of every resource][table][footer]
//   table entry: u16 type, u16 name length in UTF-16 units, u64 offset, u64 size, the name
//                (UTF-16LE); offsets count from the start of the file
//   footer (32 bytes): "KOVA-RES", u32 version (1), u32 entry count, u64 table offset,
//                      u64 table size
// All numbers little-endian. The file is mapped, never copied into memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr uint16_t RtRcData = 10;

struct ResourceEntry {
  std::u16string name; // compared ignoring case, as Windows compares resource names
  uint16_t type = RtRcData;
  uint64_t size = 0;
};

// An executable mapped read-only with its resources.
class ResourceImage {
public:
  // nullptr with the last error: the file's error, ErrorBadFormat for a damaged trailer.
  static std::unique_ptr<ResourceImage> Open(std::u16string_view path);
  // The running executable, opened once; nullptr with the last error.
  static const ResourceImage* Self();
  ~ResourceImage();
  ResourceImage(const ResourceImage&) = delete;
  ResourceImage& operator=(const ResourceImage&) = delete;

  // False with ErrorResourceDataNotFound (no resources at all), ErrorResourceTypeNotFound or
  // ErrorResourceNameNotFound.
  bool Find(std::u16string_view name, uint16_t type, const void*& data, uint64_t& size) const;
  const std::vector<ResourceEntry>& Entries() const { return entries_; }

private:
  ResourceImage() = default;
  // The mapped file, on a backend that reads resources from a trailer after the program.
  const uint8_t* base_ = nullptr;
  size_t length_ = 0;
  uint64_t executableEnd_ = 0; // where the program's own bytes end and the trailer begins
  std::vector<ResourceEntry> entries_;
  std::vector<uint64_t> offsets_;
  void* module_ = nullptr; // the loaded image, on a backend whose loader reads resources
  friend struct ResourceImageAccess;
};

// Finds a resource of the running executable (ResourceImage::Self()).
bool FindResource(std::u16string_view name, uint16_t type, const void*& data, uint64_t& size);

// Tells the system that this part of a resource found above has been read and will not be
// needed again soon, so that the memory holding it can be given back. Reading it again still
// works (the pages come back from the file). Parts of pages at either end are kept.
void ReleaseResourcePages(const void* data, uint64_t size);

struct ResourceInput {
  std::u16string name;
  uint16_t type = RtRcData;
  std::string_view data; // owned by the caller until the call returns
};

// Writes target as a copy of source with the resources attached: those source already has
// are kept unless an input has the same name and type, which replaces them. The target is
// written beside itself and then renamed over, so it may be the source. False with the last
// error.
bool AppendResources(std::u16string_view sourceExecutable, std::u16string_view targetExecutable,
                     const std::vector<ResourceInput>& resources);

} // namespace platform
