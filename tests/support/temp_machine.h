// A fresh emulated machine in a temporary folder for one test: SETUP_HOST_ROOT points at it
// while the object lives, and the folder is removed afterwards.
#pragma once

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
