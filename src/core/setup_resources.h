// The setup's data: the two packages it carries ("SETUP": script, language files, licences,
// pictures; "PRODUCT": the product's files, or the uninstall data beside the uninstaller),
// the setup script, the language strings, the system folders, and the expansion of the
// path variables that the script and the language files use.
//
// Created and initialised on the main thread before any window or worker exists; read-only
// afterwards, when GetStream, GetString and the expansions may be called from any thread
// (each call makes its own copy of what it returns).
//
// The product package of an installer can be hundreds of megabytes, seconds of decoding. An
// interactive run decodes it on a thread of its own, so that the wizard shows at once; what
// reads the product's files waits for it in WaitForProduct, which also raises its faults.
#pragma once

#include "ZUT/Base/ini_file.h"
#include "ZUT/Base/streams.h"
#include "ZUT/Base/string_list.h"
#include "core/package/setup_package.h"
#include "core/setup_script.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The raw streams of the two packages, each positioned at its package.
struct TSetupPackageStreams {
  std::unique_ptr<TStream> Setup;
  std::unique_ptr<TStream> Product;
  // Product is the installed uninstaller's data file rather than the embedded package: it
  // holds only the uninstall record, and the run is an uninstall whatever the file holds.
  bool ProductIsUninstallData = false;
};
using TSetupPackageSource = std::function<TSetupPackageStreams()>;

// When the product package is decoded: before the constructor returns, or on a thread of its
// own while the setup goes on (the uninstall data is small and is always read at once).
enum class TProductDecoding { Now, Background };

namespace platform {
class Thread;
}

// One selectable language as the chooser lists it.
struct TSetupLanguageItem {
  std::u16string Name; // the file's display name ("File"/"Name")
  int32_t LangId = 0;
  int Index = 0;             // into LanguageFiles()
  std::vector<uint8_t> Icon; // the file's "File"/"Icon" as ICO bytes; empty for none
};

// Lets the user pick one of the items (in display order); returns the chosen item's Index,
// or -1. preselected is the position of the automatic choice in items, or -1.
using TSetupLanguageChooser =
    std::function<int(const std::vector<TSetupLanguageItem>& items, int preselected)>;

class TSetupResources {
public:
  // Reads both packages from the source's streams, then the script "Install.xml", lists the
  // language files and asks the shell for the folders. A damaged package raises
  // ESetupPackageReadError, a missing script the "Cannot locate" error.
  //
  // With TProductDecoding::Background the product package is decoded on a thread of its own;
  // its faults are raised by WaitForProduct. Such a product must not be uninstall data: the
  // run's mode is decided before its files are known (EInstallerGeneralError "Setup is
  // malformed" when it is).
  explicit TSetupResources(const TSetupPackageSource& source,
                           TProductDecoding decoding = TProductDecoding::Now);
  virtual ~TSetupResources();
  TSetupResources(const TSetupResources&) = delete;
  TSetupResources& operator=(const TSetupResources&) = delete;

  // A copy of the file, from the product package or else the setup package (names ignore
  // case). Raises EInstallerInstallError "Cannot locate "name" file in setup archive".
  // While the product is still being decoded, a file of the setup package is taken from it
  // without waiting (the wizard's script, languages, pictures and licences); any other name
  // waits for the product.
  std::unique_ptr<TMemoryStream> GetStream(std::u16string_view name) const;
  std::unique_ptr<TZUTStringList> LoadStrings(std::u16string_view name) const;
  // "File"/"Family" of the language strings; "EN" when absent.
  std::u16string GetLanguageFamily() const;
  // The licence text for the current language family (else "EN"); null when the script
  // names none.
  std::unique_ptr<TMemoryStream> GetLicense() const;
  // The language string (empty when missing) with the variables expanded.
  std::u16string GetString(std::u16string_view section, std::u16string_view key) const;
  // The same, with fallback taking the place of a string the language files lack or leave
  // empty (files written before the key existed).
  std::u16string GetString(std::u16string_view section, std::u16string_view key,
                           std::u16string_view fallback) const;
  // "\n" becomes CR LF, then "$DEST", "$TEMP", "$LINK", "$NAME", "$VERSION", "$DESKTOP",
  // "$STARTMENU" and "$PROGRAMS" are replaced in one pass over the text: what a value holds
  // (a folder named "$TEMP") is taken as it is, never expanded again.
  std::u16string ExpandVariables(std::u16string_view text) const;
  // ExpandVariables, then every component made a valid file name.
  std::u16string ExpandPath(std::u16string_view text) const;

  // Loads "English.lng", lets the chooser pick a language (without asking when the setup
  // runs unattended or no chooser is set: the automatic preselection is taken) and merges
  // the chosen file over English.
  void InitializeLanguages();
  // The languages in display order (by name, ignoring case; equal names keep file order).
  // Files that cannot be extracted are left out.
  std::vector<TSetupLanguageItem> LanguageItems() const;
  // The position in items of the UI language's file, else of English (1033), else 0; -1 for
  // no items.
  static int PreselectLanguage(const std::vector<TSetupLanguageItem>& items, int32_t uiLanguage);

  // The wizard's language dialog; empty until the wizard provides one.
  static TSetupLanguageChooser LanguageChooser;

  const TZUTIniFile& Strings() const { return strings_; }
  const std::u16string& LangName() const { return langName_; }
  const TZUTStringList& LanguageFiles() const { return languageFiles_; }
  // Returns once the product package is decoded; raises what decoding it raised (a damaged
  // package: ESetupPackageReadError), on every call. Callable from any thread.
  void WaitForProduct() const;
  // Whether the product package is decoded (or failed to be), without waiting.
  bool ProductDecoded() const;
  // Runs handler once the product is decoded or has failed: at once when it already is,
  // otherwise on the decoding thread. One handler; a later call replaces it.
  void OnProductDecoded(std::function<void()> handler);
  // Waits for the product (WaitForProduct).
  const TCustomSetupPackage& ProductPackage() const;
  bool DecodesProductInBackground() const { return background_; }
  // Ends a background decoding early and waits for its thread; the setup is going away.
  void StopDecoding();
  // Whether the product package was read from the uninstall data file.
  bool HoldsUninstallData() const { return holdsUninstallData_; }
  const TCustomSetupPackage& SetupPackage() const { return *setupPackage_; }
  const std::u16string& DesktopFolder() const { return desktopFolder_; }
  const std::u16string& ProgramFilesFolder() const { return programFilesFolder_; }
  const std::u16string& NativeProgramFilesFolder() const { return nativeProgramFilesFolder_; }
  const std::u16string& StartMenuFolder() const { return startMenuFolder_; }
  const TSetupScript& Script() const { return script_; }

private:
  void ListLanguageFiles();
  void ReadFolders();
  void DecodeProduct(TStream& stream);

  TZUTIniFile strings_;
  std::u16string langName_;
  TZUTStringList languageFiles_;
  std::unique_ptr<TSetupPackageReader> productPackage_;
  std::unique_ptr<TSetupPackageReader> setupPackage_;
  bool holdsUninstallData_ = false;
  std::u16string desktopFolder_;
  std::u16string programFilesFolder_;
  std::u16string nativeProgramFilesFolder_;
  std::u16string startMenuFolder_;
  TSetupScript script_;

  // The background decoding: the stream is read by the decoding thread only; the rest is
  // guarded by decodeLock_. stopDecoding_ makes the thread give up (the setup is going away).
  mutable std::mutex decodeLock_;
  mutable std::condition_variable decodedCondition_;
  bool background_ = false;
  bool decoded_ = true;
  std::exception_ptr decodeError_;
  std::function<void()> onDecoded_;
  std::atomic<bool> stopDecoding_{false};
  std::unique_ptr<platform::Thread> decodeThread_;
};

// The running executable's packages: its "SETUP" resource, and its "PRODUCT" resource, or,
// when it runs as "Uninstall.exe", the ".dat" file beside it.
TSetupPackageStreams OpenExecutablePackages();
