// What the end-to-end tests of the demo setup share: where its programs are, files made in the
// machine, and whether the product is registered for uninstall.
#pragma once

#include "platform/errors.h"
#include "platform/registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace test_support {

// A program of the build, from the folder the test program is told (KOVA_BIN_DIR).
inline std::string Bin(const std::string& name) {
  const char* bin = std::getenv("KOVA_BIN_DIR");
  return std::string(bin ? bin : ".") + "/" + name;
}

// A small file at the host path, with the folders above it.
inline void Touch(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << "data";
}

// Whether the product's uninstall entry exists in the 32-bit view of the machine's registry.
inline bool ProductRegistered() {
  platform::RegKeyHolder key;
  return platform::RegOpenKeyEx(platform::HKeyLocalMachine,
                                u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KOVA",
                                platform::KeyRead | platform::KeyWow64_32Key,
                                key.Ref()) == platform::ErrorSuccess;
}

} // namespace test_support
