// A setup object for tests: packages built in memory, a fresh emulated machine, and a
// product description whose installed copies the test decides.
#pragma once

#include "ZUT/Base/strings.h"
#include "ZUT/Base/text_encoding.h"
#include "core/package/setup_package.h"
#include "core/setup.h"
#include "platform/messaging.h"
#include "platform/text.h"
#include "support/temp_machine.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace setup_test {

struct File {
  std::u16string name;
  std::string data;
};

inline std::string BuildPackage(const std::vector<File>& files) {
  TSetupPackageBuilder builder{std::u16string(SetupPackageKey)};
  for (const File& f : files) {
    TMemoryViewStream source(f.data.data(), f.data.size());
    builder.AddFile(source, f.name);
  }
  TMemoryStream out;
  builder.Commit(out, 1);
  return std::string(out.View());
}

inline TSetupPackageSource Packages(const std::vector<File>& setup,
                                    const std::vector<File>& product) {
  const std::string setupBytes = BuildPackage(setup), productBytes = BuildPackage(product);
  return [setupBytes, productBytes] {
    TSetupPackageStreams streams;
    auto s = std::make_unique<TMemoryStream>();
    s->Write(setupBytes.data(), setupBytes.size());
    s->Seek(0, SeekOrigin::Begin);
    auto p = std::make_unique<TMemoryStream>();
    p->Write(productBytes.data(), productBytes.size());
    p->Seek(0, SeekOrigin::Begin);
    streams.Setup = std::move(s);
    streams.Product = std::move(p);
    return streams;
  };
}

// The setup package of the files, and a product package of the given bytes (damaged ones).
inline TSetupPackageSource PackagesWithProduct(const std::vector<File>& setup,
                                               std::string product) {
  const std::string setupBytes = BuildPackage(setup);
  return [setupBytes, product] {
    TSetupPackageStreams streams;
    streams.Setup = std::make_unique<TMemoryStream>();
    streams.Setup->Write(setupBytes.data(), setupBytes.size());
    streams.Setup->Seek(0, SeekOrigin::Begin);
    streams.Product = std::make_unique<TMemoryStream>();
    streams.Product->Write(product.data(), product.size());
    streams.Product->Seek(0, SeekOrigin::Begin);
    return streams;
  };
}

// A product package with one byte of its compressed data changed.
inline std::string DamagedProduct() {
  std::string bytes = BuildPackage({{u"Player.exe", std::string(4096, 'p')}});
  bytes[bytes.size() / 2] ^= 0x55;
  return bytes;
}

// Delivers what is posted to this thread until done holds; false when that takes too long.
inline bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  platform::Message message;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    if (platform::PeekMessage(message))
      platform::DispatchMessage(message);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline const char* DefaultScript() {
  return R"(<setup-script><product>
  <Settings>
    <s name="ProductName" value="Demo"/><s name="ProductVersion" value="5.40"/>
    <s name="BuildDate" value="2026-12-01"/><s name="HomePage" value="https://demo.example/"/>
  </Settings>
  <Actions><File name="$DEST\Demo.exe">Start Demo</File><File name="$LINK">Home page</File></Actions>
</product></setup-script>)";
}

inline std::string EnglishLng() {
  return "[File]\r\nName=English\r\nLangId=1033\r\n[Common]\r\nE4=Cancelled\r\n";
}

// What the test says is installed in a folder (keyed by the upper-cased folder with "\").
struct InstalledCopy {
  int32_t version = 0;
  bool portable = false;
};

class TestProductInfo : public TSetupProductInfo {
public:
  static std::map<std::u16string, InstalledCopy>& Copies() {
    static std::map<std::u16string, InstalledCopy> copies;
    return copies;
  }
  static int& Loads() {
    static int loads = 0;
    return loads;
  }
  bool CanUpdate() override { return current_.version >= 100 && current_.version < 200; }
  bool IsInstalledPortable() override { return current_.portable; }
  int32_t GetInstalledVersion() override { return current_.version; }
  void LoadInstalledInfo() override {
    ++Loads();
    auto it = Copies().find(zut::UpperCase(SetupInstance->DestPath()));
    current_ = it == Copies().end() ? InstalledCopy() : it->second;
  }
  void PopulateActions(const TSetupActionClassProc&) override {}
  void PopulatePages(const TSetupPageClassProc&) override {}

private:
  InstalledCopy current_;
};

inline const TSetupProductInfoClass TestProductClass = {
    u"TestProductInfo", [] { return std::unique_ptr<TSetupProductInfo>(new TestProductInfo); }};

// Message boxes take their default answer unless a test says otherwise. Under Wine the box
// answerer that scripts/test-win32 runs beside the tests presses each box's default button.
inline void ForgetBoxAnswers() {
#ifndef _WIN32
  ::unsetenv("SETUP_HOST_ANSWERS");
#endif
}

class SetupFixture : public ::testing::Test {
protected:
  void SetUp() override {
    previousClass_ = ProductInfoClass;
    ProductInfoClass = &TestProductClass;
    TestProductInfo::Copies().clear();
    TestProductInfo::Loads() = 0;
    ForgetBoxAnswers();
  }
  void TearDown() override {
    setup.reset();
    ProductInfoClass = previousClass_;
    ForgetBoxAnswers();
  }

  // A setup of the given packages; the defaults are a script and English only.
  TSetup& Create(std::u16string_view commandLine, std::vector<File> setupFiles = {},
                 std::vector<File> productFiles = {}) {
    if (setupFiles.empty())
      setupFiles = {{u"Install.xml", DefaultScript()}, {u"English.lng", EnglishLng()}};
    setup.reset();
    setup = std::make_unique<TSetup>(commandLine, Packages(setupFiles, productFiles), decoding);
    return *setup;
  }

  // A setup whose product package is the given bytes, decoded in the background.
  TSetup& CreateWithProduct(std::u16string_view commandLine, const std::vector<File>& setupFiles,
                            std::string product) {
    setup.reset();
    setup = std::make_unique<TSetup>(commandLine, PackagesWithProduct(setupFiles, product),
                                     TProductDecoding::Background);
    return *setup;
  }

  // How the next Create decodes the product package.
  TProductDecoding decoding = TProductDecoding::Now;

  std::unique_ptr<TempMachine> machine = std::make_unique<TempMachine>();
  std::unique_ptr<TSetup> setup;

private:
  const TSetupProductInfoClass* previousClass_ = nullptr;
};

} // namespace setup_test
