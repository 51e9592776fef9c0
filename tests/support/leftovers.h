// What a test adds outside the machine's fresh top-level folders (the user's own folders, the
// users' and the Windows folder, registry keys) and takes away from them, undone when the
// object goes: under Wine the prefix is the next test's as well. On the host the emulated
// machine goes as a whole, and nothing is left to undo.
#pragma once

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/registry.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

class Leftovers {
public:
  Leftovers() = default;
  Leftovers(const Leftovers&) = delete;
  Leftovers& operator=(const Leftovers&) = delete;
  ~Leftovers() {
    // Put back first, so that what the test wrote into a folder it moved aside goes as well;
    // last in, first back.
    for (auto at = movedAside_.rbegin(); at != movedAside_.rend(); ++at)
      platform::MoveFileEx(at->second, at->first, 0);
#ifdef _WIN32
    std::error_code ignored;
    for (const std::u16string& path : paths_)
      std::filesystem::remove_all(std::filesystem::path(path), ignored);
    for (const auto& [root, key] : keys_)
      platform::RegDeleteTree(root, key);
#endif
  }

  // A file or folder the test writes, removed with what it holds; returns path.
  std::u16string Path(std::u16string path) {
    paths_.push_back(path);
    return path;
  }
  // A key (the program's view), removed with its subkeys.
  void Key(std::u16string key, platform::HKey root = platform::HKeyLocalMachine) {
    keys_.emplace_back(root, std::move(key));
  }
  // The key, removed at the end when it does not exist yet: what the test's programs record
  // there goes, what earlier tests recorded stays.
  void KeyIfNew(std::u16string key, platform::HKey root) {
    platform::RegKeyHolder open;
    if (platform::RegOpenKeyEx(root, key, platform::KeyRead, open.Ref()) != platform::ErrorSuccess)
      Key(std::move(key), root);
  }
  // Moves the folder (without "\" at its end) out of the way, to be put back.
  bool MoveAside(const std::u16string& folder) {
    const std::u16string aside = folder + u".kova-aside";
    if (!platform::MoveFileEx(folder, aside, 0))
      return false;
    movedAside_.emplace_back(folder, aside);
    return true;
  }

private:
  std::vector<std::u16string> paths_;
  std::vector<std::pair<platform::HKey, std::u16string>> keys_;
  std::vector<std::pair<std::u16string, std::u16string>> movedAside_;
};

} // namespace test_support
