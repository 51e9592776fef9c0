// The machine one test works on, reached by the test as drive C: and left as it was found.
//
// Host: a fresh emulated machine in a temporary folder: SETUP_HOST_ROOT points at it while the
// object lives, and the folder is removed afterwards.
//
// Windows: the test programs run in a throw-away Wine prefix (scripts/test-win32 says so in
// $KOVA_THROWAWAY_PREFIX), whose drive C: is the machine. What a test adds at the top of C:
// goes when the object does, so the next test finds the drive as this one did. Nothing runs on
// a drive whose owner did not say it may be written.
#pragma once

#ifdef _WIN32

#include "support/scratch_folder.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

class TempMachine {
public:
  TempMachine() {
    if (!std::getenv("KOVA_THROWAWAY_PREFIX"))
      throw std::runtime_error("the tests write to drive C: and run only in a throw-away Wine "
                               "prefix with KOVA_THROWAWAY_PREFIX set (scripts/test-win32)");
    for (const auto& entry : std::filesystem::directory_iterator("C:/"))
      before_.insert(entry.path().filename().string());
    outside_ = std::make_unique<ScratchFolder>("kova-machine");
  }
  ~TempMachine() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    std::set<fs::path> added;
    for (const auto& entry : fs::directory_iterator("C:/", ignored))
      if (!before_.count(entry.path().filename().string()))
        added.insert(entry.path());
    for (const fs::path& path : added) {
      // A read-only file would stop the removal half way.
      if (fs::is_directory(path, ignored))
        for (const auto& entry : fs::recursive_directory_iterator(path, ignored))
          fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
      fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
      fs::remove_all(path, ignored);
    }
  }
  TempMachine(const TempMachine&) = delete;
  TempMachine& operator=(const TempMachine&) = delete;

  // Drive C: as std::filesystem takes it ("C:" + "/folder").
  std::string DriveC() const { return "C:"; }
  // A scratch folder that is not below C:'s top-level entries the test adds.
  std::string Outside() const { return outside_->Path().generic_string(); }

private:
  std::set<std::string> before_;
  std::unique_ptr<ScratchFolder> outside_;
};

#else

#include "platform/host/machine.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

class TempMachine {
public:
  explicit TempMachine(bool create = true,
                       platform::host::HostConfig config = platform::host::HostConfig()) {
    char pattern[] = "/tmp/kova-machine-XXXXXX";
    if (!::mkdtemp(pattern))
      throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    root_ = folder_ + "/machine";
    const char* previous = std::getenv("SETUP_HOST_ROOT");
    previous_ = previous ? previous : "";
    ::setenv("SETUP_HOST_ROOT", root_.c_str(), 1);
    std::string error;
    if (create && !platform::host::CreateMachine(root_, config, true, error))
      throw std::runtime_error(error);
  }
  ~TempMachine() {
    if (previous_.empty())
      ::unsetenv("SETUP_HOST_ROOT");
    else
      ::setenv("SETUP_HOST_ROOT", previous_.c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TempMachine(const TempMachine&) = delete;
  TempMachine& operator=(const TempMachine&) = delete;

  const std::string& Root() const { return root_; }
  std::string DriveC() const { return root_ + "/drive_c"; }
  // A scratch folder beside the machine, reached as Z:\... or as a Linux path.
  const std::string& Outside() const { return folder_; }

private:
  std::string folder_, root_, previous_;
};

#endif
