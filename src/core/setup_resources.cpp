// The setup's packages, script, language strings and path variables.
#include "core/setup_resources.h"

#include "ZUT/Base/file_system.h"
#include "ZUT/Base/format.h"
#include "ZUT/Base/localization.h"
#include "ZUT/Base/shell.h"
#include "ZUT/Base/strings.h"
#include "ZUT/Base/text_encoding.h"
#include "core/setup.h"
#include "core/setup_errors.h"
#include "core/setup_file_operations.h"
#include "core/setup_product_info.h"
#include "core/uninstall_record.h"
#include "platform/messaging.h"
#include "platform/resources.h"
#include "platform/shell_folders.h"
#include "platform/system.h"

#include <algorithm>
#include <iterator>
#include <optional>

TSetupLanguageChooser TSetupResources::LanguageChooser;

namespace {

// The product's bytes as the decoder reads them, until the setup asks it to stop: then the
// decoding ends in EAbort, which a worker waiting for the product meets as well.
class TStoppableStream : public TStream {
public:
  TStoppableStream(TStream& source, const std::atomic<bool>& stop) : source_(source), stop_(stop) {}
  size_t Read(void* buffer, size_t count) override {
    if (stop_.load())
      throw EAbort();
    return source_.Read(buffer, count);
  }
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override { return source_.Seek(offset, origin); }
  int64_t Size() override { return source_.Size(); }

private:
  TStream& source_;
  const std::atomic<bool>& stop_;
};

} // namespace

TSetupResources::TSetupResources(const TSetupPackageSource& source, TProductDecoding decoding) {
  TSetupPackageStreams streams = source();
  setupPackage_ = std::make_unique<TSetupPackageReader>(*streams.Setup);
  holdsUninstallData_ = streams.ProductIsUninstallData;
  if (decoding == TProductDecoding::Background && !holdsUninstallData_) {
    background_ = true;
    decoded_ = false;
    std::shared_ptr<TStream> product(std::move(streams.Product));
    decodeThread_ =
        std::make_unique<platform::Thread>([this, product] { DecodeProduct(*product); });
  } else {
    // The uninstall data is a small INI document; a file that claims more is damaged or
    // forged, and is refused before its claim costs any memory.
    productPackage_ =
        holdsUninstallData_
            ? std::make_unique<TSetupPackageReader>(*streams.Product, MaxUninstallDataSize)
            : std::make_unique<TSetupPackageReader>(*streams.Product);
  }
  try {
    std::unique_ptr<TMemoryStream> scriptStream = GetStream(u"Install.xml");
    script_.LoadFromStream(*scriptStream);
    ListLanguageFiles();
    ReadFolders();
  } catch (...) {
    StopDecoding();
    throw;
  }
}

TSetupResources::~TSetupResources() {
  StopDecoding();
}

void TSetupResources::DecodeProduct(TStream& stream) {
  std::unique_ptr<TSetupPackageReader> product;
  std::exception_ptr error;
  try {
    TStoppableStream source(stream, stopDecoding_);
    product = std::make_unique<TSetupPackageReader>(source);
    // The mode was decided without the product's files: an installer whose product is
    // uninstall data was built wrong, and runs neither way.
    if (product->Contains(UninstallIniName))
      throw EInstallerGeneralError(u"Setup is malformed");
  } catch (...) {
    product.reset();
    error = std::current_exception();
  }
  std::function<void()> handler;
  {
    std::lock_guard guard(decodeLock_);
    productPackage_ = std::move(product);
    decodeError_ = error;
    decoded_ = true;
    handler = std::move(onDecoded_);
  }
  decodedCondition_.notify_all();
  if (handler)
    handler();
}

void TSetupResources::StopDecoding() {
  if (!decodeThread_)
    return;
  stopDecoding_.store(true);
  decodeThread_->Join();
  decodeThread_.reset();
}

void TSetupResources::WaitForProduct() const {
  std::unique_lock lock(decodeLock_);
  decodedCondition_.wait(lock, [this] { return decoded_; });
  if (decodeError_)
    std::rethrow_exception(decodeError_);
}

bool TSetupResources::ProductDecoded() const {
  std::lock_guard guard(decodeLock_);
  return decoded_;
}

void TSetupResources::OnProductDecoded(std::function<void()> handler) {
  {
    std::lock_guard guard(decodeLock_);
    if (!decoded_) {
      onDecoded_ = std::move(handler);
      return;
    }
  }
  if (handler)
    handler();
}

const TCustomSetupPackage& TSetupResources::ProductPackage() const {
  WaitForProduct();
  return *productPackage_;
}

void TSetupResources::ListLanguageFiles() {
  const TSetupPackageFileTable& files = setupPackage_->Files();
  for (int i = 0; i < files.Count(); ++i) {
    const std::u16string& name = files.Items(i).Name;
    if (zut::SameTextLocale(zut::ExtractExt(name), u".lng"))
      languageFiles_.Add(name);
  }
  languageFiles_.CustomSort(zut::CompareNatural);
}

void TSetupResources::ReadFolders() {
  desktopFolder_ = zut::GetSpecialFolder(platform::CsidlCommonDesktopDirectory);
  programFilesFolder_ = zut::GetSpecialFolder(platform::CsidlProgramFiles);
  startMenuFolder_ = zut::GetSpecialFolder(platform::CsidlCommonPrograms);
  nativeProgramFilesFolder_ = zut::NativeProgramFilesFolder(programFilesFolder_);
}

std::unique_ptr<TMemoryStream> TSetupResources::GetStream(std::u16string_view name) const {
  std::unique_ptr<TMemoryStream> stream;
  // The wizard's own files must not wait for the product; taking them from the setup package
  // whenever it has them keeps the choice the same however fast the product decodes.
  if (background_ && setupPackage_->ExtractFile(name, stream))
    return stream;
  if (ProductPackage().ExtractFile(name, stream) || setupPackage_->ExtractFile(name, stream))
    return stream;
  throw EInstallerInstallError(
      zut::Format(u"Cannot locate \"%s\" file in setup archive", {std::u16string(name)}));
}

std::unique_ptr<TZUTStringList> TSetupResources::LoadStrings(std::u16string_view name) const {
  std::unique_ptr<TMemoryStream> stream = GetStream(name);
  zut::TDecodedText decoded = zut::DecodeText(stream->View());
  auto list = std::make_unique<TZUTStringList>();
  list->SetText(decoded.Text);
  return list;
}

std::u16string TSetupResources::GetLanguageFamily() const {
  return strings_.ReadString(u"File", u"Family", u"EN");
}

std::unique_ptr<TMemoryStream> TSetupResources::GetLicense() const {
  TSetupScriptFile* entry = nullptr;
  if (!script_.License.FindByLangFamily(GetLanguageFamily(), entry) &&
      !script_.License.FindByLangFamily(u"EN", entry))
    return nullptr;
  return GetStream(entry->FileName);
}

std::u16string TSetupResources::GetString(std::u16string_view section,
                                          std::u16string_view key) const {
  return ExpandVariables(strings_.ReadString(section, key, u""));
}

std::u16string TSetupResources::GetString(std::u16string_view section, std::u16string_view key,
                                          std::u16string_view fallback) const {
  const std::u16string text = strings_.ReadString(section, key, u"");
  return ExpandVariables(text.empty() ? fallback : text);
}

std::u16string TSetupResources::ExpandVariables(std::u16string_view text) const {
  const std::u16string source = ExpandLineBreaks(text);
  TSetupProductInfo& product = SetupInstance->ProductInfo();
  // Each value is asked for only when its variable occurs: a script without "ProductName"
  // fails only where "$NAME" is actually used.
  const std::pair<std::u16string_view, std::function<std::u16string()>> variables[] = {
      {u"$DEST", [] { return SetupInstance->DestPath(); }},
      {u"$TEMP", [] { return zut::GetTempFolder(); }},
      {u"$LINK", [&] { return product.GetHomePage(); }},
      {u"$NAME", [&] { return product.GetName(); }},
      {u"$VERSION", [&] { return product.GetVersionText(); }},
      {u"$DESKTOP", [this] { return desktopFolder_; }},
      {u"$STARTMENU", [this] { return startMenuFolder_; }},
      {u"$PROGRAMS", [this] { return programFilesFolder_; }},
  };
  // One pass over the text: a value is never searched for variables itself, so a folder
  // named "C:\Apps\$TEMP\" stays that folder wherever it is put.
  std::optional<std::u16string> values[std::size(variables)];
  std::u16string result;
  result.reserve(source.size());
  for (size_t at = 0; at < source.size();) {
    size_t matched = std::size(variables);
    if (source[at] == u'$')
      for (size_t i = 0; i < std::size(variables) && matched == std::size(variables); ++i)
        if (std::u16string_view(source).substr(at).starts_with(variables[i].first))
          matched = i;
    if (matched == std::size(variables)) {
      result += source[at++];
      continue;
    }
    if (!values[matched])
      values[matched] = variables[matched].second();
    result += *values[matched];
    at += variables[matched].first.size();
  }
  return result;
}

std::u16string TSetupResources::ExpandPath(std::u16string_view text) const {
  return zut::CleanPath(ExpandVariables(text));
}

std::vector<TSetupLanguageItem> TSetupResources::LanguageItems() const {
  std::vector<TSetupLanguageItem> items;
  TZUTIniFile file;
  TZUTLangInfo info;
  for (int i = 0; i < languageFiles_.Count(); ++i) {
    std::unique_ptr<TMemoryStream> stream;
    if (!setupPackage_->ExtractFile(languageFiles_[i], stream))
      continue;
    file.LoadFromStream(*stream);
    LangGetInfo(file, info);
    TSetupLanguageItem item{info.Name, info.LangId, i, {}};
    item.Icon.assign(info.Icon.Memory(), info.Icon.Memory() + info.Icon.Size());
    auto at = std::upper_bound(items.begin(), items.end(), item, [](const auto& a, const auto& b) {
      return zut::CompareTextLocale(a.Name, b.Name) < 0;
    });
    items.insert(at, std::move(item));
  }
  return items;
}

int TSetupResources::PreselectLanguage(const std::vector<TSetupLanguageItem>& items,
                                       int32_t uiLanguage) {
  for (int32_t wanted : {uiLanguage, int32_t(1033)}) {
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].LangId == wanted && wanted != 0)
        return static_cast<int>(i);
    }
  }
  return items.empty() ? -1 : 0;
}

void TSetupResources::InitializeLanguages() {
  const std::u16string english = u"English.lng";
  std::unique_ptr<TMemoryStream> stream = GetStream(english);
  strings_.LoadFromStream(*stream);

  const std::vector<TSetupLanguageItem> items = LanguageItems();
  const int preselected = PreselectLanguage(items, platform::GetUserDefaultUILanguage());
  int chosen = preselected < 0 ? -1 : items[static_cast<size_t>(preselected)].Index;
  if (LanguageChooser && !SetupInstance->HasFlag(sfAuto))
    chosen = LanguageChooser(items, preselected);
  const std::u16string fileName =
      chosen < 0 || chosen >= languageFiles_.Count() ? english : languageFiles_[chosen];

  TZUTIniFile language;
  stream = GetStream(fileName);
  language.LoadFromStream(*stream);
  const std::u16string extension = zut::ExtractExt(fileName);
  langName_ = fileName.substr(0, fileName.size() - extension.size());
  strings_.Merge(language, true);
}

namespace {

// A raw-data resource of the running executable, read in place.
std::unique_ptr<TStream> OpenResource(std::u16string_view name) {
  const void* data = nullptr;
  uint64_t size = 0;
  if (!platform::FindResource(name, platform::RtRcData, data, size))
    RaiseLastOSError();
  return std::make_unique<TResourceStream>(data, static_cast<size_t>(size));
}

} // namespace

TSetupPackageStreams OpenExecutablePackages() {
  TSetupPackageStreams streams;
  streams.Setup = OpenResource(u"SETUP");
  const std::u16string executable = zut::GetExeFileName();
  if (IsUninstaller()) {
    streams.Product = std::make_unique<TFileStream>(zut::ChangeExt(executable, u".dat"),
                                                    fmOpenRead | fmShareDenyNone);
    streams.ProductIsUninstallData = true;
  } else
    streams.Product = OpenResource(u"PRODUCT");
  return streams;
}
