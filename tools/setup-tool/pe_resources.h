// The resource section of a Windows PE executable, read and rewritten on Linux, so that
// setup-tool can attach the packages to the Windows stub as real raw-data resources: the
// system's resource API finds them and a code signature made afterwards covers them.
//
// Writing rebuilds the resource section as a whole, keeping every resource the stub has
// (manifest, version information, ...) unless an added one has the same type and name. The
// resource section must be the last section of the file, or be followed only by the base
// relocations, which are moved behind it (their content does not depend on where they are).
// A stub without a resource section gets one. Refused, with a clear error: a signed stub (the
// signature could not stay valid), a symbol table or other bytes after the last section.
//
// The output depends only on the inputs: the stub's time stamp is kept and the header's
// checksum is computed over the written bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace setup_tool::pe {

// Damage or a layout this writer does not handle; the text says which.
class PeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A resource type or name: a number, or a text when `text` is not empty.
struct ResourceKey {
  uint16_t id = 0;
  std::u16string text;
};

struct PeResource {
  ResourceKey type;
  ResourceKey name;
  uint16_t language = 0;
  uint32_t codePage = 0;
  std::string_view data; // into the image's bytes, or the caller's for an added resource
};

// "MZ" at the start: what the Windows loader looks for first.
bool LooksLikePe(std::string_view head);

class PeImage {
public:
  // Throws PeError when the headers or the resource tree are damaged.
  explicit PeImage(std::string bytes);
  PeImage(const PeImage&) = delete;
  PeImage& operator=(const PeImage&) = delete;

  // In the order of the tree: type, name, language.
  const std::vector<PeResource>& Resources() const { return resources_; }

  // Writes target (beside itself, then renamed over it; permissions of `permissionsFrom`) as
  // this image with `added` in its resource section, language neutral. Throws PeError for a
  // layout it cannot rewrite, std::runtime_error when writing fails.
  void WriteWithResources(const std::vector<PeResource>& added, const std::filesystem::path& target,
                          const std::filesystem::path& permissionsFrom) const;

private:
  struct Section {
    uint32_t headerOffset = 0;
    uint32_t virtualSize = 0, virtualAddress = 0, rawSize = 0, rawPointer = 0;
  };
  void ReadResourceTree();
  std::string_view RvaBytes(uint32_t rva, uint32_t size) const;

  std::string bytes_;
  uint32_t coffOffset_ = 0, optionalOffset_ = 0, optionalSize_ = 0, directoryOffset_ = 0;
  uint32_t directoryCount_ = 0, sectionTableOffset_ = 0;
  uint32_t sectionAlignment_ = 0, fileAlignment_ = 0, sizeOfHeaders_ = 0;
  std::vector<Section> sections_;
  int resourceSection_ = -1; // index into sections_, -1 when the stub has none
  std::vector<PeResource> resources_;
};

} // namespace setup_tool::pe
