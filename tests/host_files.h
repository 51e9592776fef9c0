// Test helpers for files outside the machine the code under test sees: a temporary folder
// removed at the end, and whole files read and written as bytes. On the host that is the Linux
// side; on Windows a folder under %TEMP%.
#pragma once

#include "support/scratch_folder.h"

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace test_support {

class TempDir {
public:
  TempDir() : folder_("kova-test"), path_(folder_.Path().generic_string()) {}
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
  ScratchFolder folder_;
  std::string path_;
};

inline std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteHostFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace test_support
