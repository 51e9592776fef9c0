// A new, empty folder in the system's temporary folder for one test, removed with everything
// in it when the object goes. Portable: the test programs of the Windows build use it too.
#pragma once

#include "platform/text.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

class ScratchFolder {
public:
  explicit ScratchFolder(const std::string& prefix = "kova-test") {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::filesystem::path candidate =
          std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(random()));
      // create_directory says false for a folder that exists: someone else's, try again.
      if (std::filesystem::create_directory(candidate)) {
        path_ = candidate;
        return;
      }
    }
    throw std::runtime_error("no free scratch folder name");
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The path of a name inside the folder, as the platform calls take it.
  std::u16string Child(const std::string& name) const {
    return platform::Utf8ToUtf16((path_ / name).make_preferred().string());
  }

private:
  std::filesystem::path path_;
};
