// A fresh emulated machine in a temporary folder for one test: $SETUP_HOST_ROOT points at it,
// drive C: is its drive_c folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

class TempMachine : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/kova-machine-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    setenv("SETUP_HOST_ROOT", root.c_str(), 1);
    std::filesystem::create_directories(root + "/drive_c");
    std::filesystem::create_directories(root + "/dosdevices");
    std::filesystem::create_directory_symlink("../drive_c", root + "/dosdevices/c:");
  }
  void TearDown() override {
    std::filesystem::remove_all(root);
    unsetenv("SETUP_HOST_ROOT");
  }

  void WriteFile(const std::string& relative, const std::string& text) {
    std::ofstream(root + "/" + relative, std::ios::binary) << text;
  }
  std::string ReadFile(const std::string& relative) {
    std::ifstream in(root + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Runs setup-host with the arguments (a shell fragment); returns its exit code.
  int SetupHost(const std::string& arguments, std::string* output = nullptr) {
    const char* bin = std::getenv("KOVA_BIN_DIR");
    std::string command = std::string(bin ? bin : ".") + "/setup-host " + arguments;
    std::string capture = root + "/.output";
    int rc = std::system((command + " >" + capture + " 2>&1").c_str());
    if (output)
      *output = ReadFile(".output");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  std::string root;
};
