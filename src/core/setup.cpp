// The setup object: mode, flags, destination, settings, errors and the listeners of a run.
#include "core/setup.h"

#include "ZUT/Base/command_line.h"
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/format.h"
#include "ZUT/Base/message_window.h"
#include "ZUT/Base/strings.h"
#include "core/setup_dest_path.h"
#include "core/setup_errors.h"
#include "core/setup_protected_folders.h"
#include "core/uninstall_record.h"

#include <algorithm>
#include <cstring>

TSetup* SetupInstance = nullptr;
TSetupThreadClass SetupThreadClass = nullptr;

namespace {
// Posted to Handle by the decoding thread when the product package is decoded or has failed.
constexpr uint32_t WmProductDecoded = platform::WmUser + 1;
} // namespace

TSetup::TSetup(std::u16string_view commandLine, const TSetupPackageSource& packages,
               TProductDecoding decoding) {
  SetupInstance = this;
  try {
    if (!ProductInfoClass)
      throw EInstallerGeneralError(u"Setup is malformed");
    productInfo_ = ProductInfoClass->Create();
    resources_ = std::make_unique<TSetupResources>(packages, decoding);
    handle_ =
        zut::AllocateHWnd(u"TSetup", [this](platform::WindowHandle window, uint32_t message,
                                            platform::WParam wParam, platform::LParam lParam) {
          return WindowProc(window, message, wParam, lParam);
        });
    // Posted, not sent: the decoding thread never waits for the main thread.
    if (resources_->DecodesProductInBackground())
      resources_->OnProductDecoded(
          [window = handle_] { platform::PostMessage(window, WmProductDecoded, 0, 0); });
    ParseCommandLine(commandLine);
  } catch (...) {
    // A half-made object must not stay reachable, nor its window deliver to it.
    if (resources_)
      resources_->StopDecoding();
    zut::DeallocateHWnd(handle_);
    SetupInstance = nullptr;
    throw;
  }
}

TSetup::~TSetup() {
  // First: a worker may be waiting for the product, and the decoding thread posts to the
  // window.
  resources_->StopDecoding();
  thread_.reset();
  zut::DeallocateHWnd(handle_);
  productInfo_.reset();
  resources_.reset();
  if (SetupInstance == this)
    SetupInstance = nullptr;
}

void TSetup::ParseCommandLine(std::u16string_view commandLine) {
  std::u16string value;
  // The uninstaller is told by its data file, not by what the file holds: a record without
  // its INI would otherwise make it run as an installer over the installation.
  // A product decoded in the background is not looked into here (it refuses uninstall data).
  if (resources_->HoldsUninstallData() ||
      (!resources_->DecodesProductInBackground() &&
       resources_->ProductPackage().Contains(UninstallIniName))) {
    // Checked before anything is done, so a damaged record touches nothing.
    CheckUninstallData(resources_->ProductPackage());
    mode_ = smUninstall;
    flags_ = 0;
    if (HasSwitch(commandLine, u"AUTO")) {
      flags_ |= FlagBit(sfAuto);
      if (HasSwitch(commandLine, u"SILENT"))
        flags_ |= FlagBit(sfSilent);
    }
    return;
  }
  mode_ = smInstall;
  if (GetSwitchValue(commandLine, u"AUTO", value)) {
    flags_ = FlagBit(sfAuto);
    if (value.empty())
      value = productInfo_->GetDefaultPath();
    SetDestPath(value);
    if (HasSwitch(commandLine, u"NOBACKUP"))
      flags_ |= FlagBit(sfNoBackup);
    if (HasSwitch(commandLine, u"RUN"))
      flags_ |= FlagBit(sfRun);
    if (HasSwitch(commandLine, u"UPDATE")) {
      if (!productInfo_->CanUpdate())
        throw EInstallerUpdateError(zut::Format(u"Cannot install update on v%s",
                                                {productInfo_->GetInstalledVersionText()}));
    } else {
      if (HasSwitch(commandLine, u"PORTABLE"))
        flags_ |= FlagBit(sfPortable);
      if (HasSwitch(commandLine, u"SILENT"))
        flags_ |= FlagBit(sfSilent);
    }
    return;
  }
  flags_ = FlagBit(sfUpdate);
  SetDestPath(productInfo_->GetDefaultPath());
}

void TSetup::SetDestPath(std::u16string_view path) {
  if (path == destPath_)
    return;
  // The uninstaller names a folder that exists, by its own location: taken as it is. An
  // install's folder is yet to be made and gets the names Windows will give it.
  destPath_ = mode_ == smInstall ? NormalizeDestPath(path)
                                 : zut::IncludeTrailingDelimiter(zut::ExpandLongPath(path));
  productInfo_->LoadInstalledInfo();
  if (productInfo_->CanUpdate())
    flags_ |= FlagBit(sfUpdate);
  else
    flags_ &= static_cast<TSetupFlags>(~FlagBit(sfUpdate));
  if (HasFlag(sfUpdate) && productInfo_->IsInstalledPortable())
    flags_ |= FlagBit(sfPortable);
  CheckFlags();
}

std::u16string TSetup::DestPathError() const {
  switch (CheckDestPath(destPath_, TSetupProtectedFolders())) {
  case TDestPathProblem::None:
    return {};
  case TDestPathProblem::Invalid:
    return LanguageMessage(u"ED2",
                           u"Setup cannot install into the folder %s. It is not a full path, or "
                           u"a folder name in it holds characters that Windows does not allow "
                           u"(: * ? \" < > | or control characters). Choose another folder.");
  case TDestPathProblem::Protected:
    break;
  }
  return LanguageMessage(u"ED1", u"Setup cannot install into the folder %s. It is, or it holds, "
                                 u"a folder of Windows, of the installed programs or of a user, "
                                 u"whose files must stay apart from those of $NAME. Choose a "
                                 u"folder of its own for $NAME.");
}

std::u16string TSetup::LanguageMessage(std::u16string_view key, std::u16string_view english) const {
  // Language files made before the text existed do not have it.
  return zut::Format(resources_->GetString(u"Common", key, english), {destPath_});
}

bool TSetup::CheckFlags() {
  if (!productInfo_->CanUpdate())
    flags_ &= static_cast<TSetupFlags>(~FlagBit(sfUpdate));
  const bool programFiles = IsProgramFilesPath();
  if (programFiles)
    flags_ &= static_cast<TSetupFlags>(~FlagBit(sfPortable));
  return programFiles;
}

bool TSetup::IsProgramFilesPath() const {
  return zut::StartsText(resources_->ProgramFilesFolder(), destPath_) ||
         zut::StartsText(resources_->NativeProgramFilesFolder(), destPath_);
}

void TSetup::SetFlag(TSetupFlag flag, bool on) {
  SetFlags(on ? static_cast<TSetupFlags>(flags_ | FlagBit(flag))
              : static_cast<TSetupFlags>(flags_ & ~FlagBit(flag)));
}

void TSetup::SetFlags(TSetupFlags flags) {
  if (flags == flags_)
    return;
  const TSetupFlags fixed = FlagBit(sfAuto) | FlagBit(sfSilent);
  if ((flags & fixed) != (flags_ & fixed))
    throw EInstallerMysteryError(u"Invalid Arguments");
  flags_ = flags;
  CheckFlags();
}

bool TSetup::HasErrors() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return !errors_.Empty();
}

TZUTStringList TSetup::Errors() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return errors_;
}

void AddError(std::u16string_view text) {
  std::lock_guard<std::recursive_mutex> guard(SetupInstance->lock_);
  SetupInstance->errors_.Add(std::u16string(text));
}

void TSetup::AddListener(const std::shared_ptr<IInstallerNotify>& listener) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  listeners_.push_back(listener);
}

void TSetup::RemoveListener(const std::shared_ptr<IInstallerNotify>& listener) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto at = std::find(listeners_.begin(), listeners_.end(), listener);
  if (at != listeners_.end())
    listeners_.erase(at);
}

void TSetup::Notify(int32_t code, intptr_t param) {
  platform::SendMessage(handle_, platform::WmUser, static_cast<platform::WParam>(code), param);
}

void TSetup::NotifyText(int32_t code, std::u16string_view text) {
  platform::CopyDataStruct data;
  data.dwData = static_cast<uintptr_t>(code);
  data.cbData = static_cast<uint32_t>(text.size() * sizeof(char16_t));
  data.lpData = text.data();
  platform::SendMessage(handle_, platform::WmCopyData, handle_,
                        reinterpret_cast<platform::LParam>(&data));
}

platform::LResult TSetup::WindowProc(platform::WindowHandle window, uint32_t message,
                                     platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::WmUser) {
    DispatchNotification(static_cast<int32_t>(wParam), lParam);
    return 0;
  }
  if (message == WmProductDecoded) {
    ProductDecoded();
    return 0;
  }
  const auto* data = reinterpret_cast<const platform::CopyDataStruct*>(lParam);
  // Only our own NotifyText says wParam = Handle; anything else sent here is not ours. An
  // empty text may arrive without a data pointer and still clears a status line.
  if (message == platform::WmCopyData && data && (data->lpData || data->cbData == 0) &&
      wParam == handle_) {
    std::u16string text(data->cbData / sizeof(char16_t), u'\0');
    if (!text.empty())
      std::memcpy(text.data(), data->lpData, text.size() * sizeof(char16_t));
    DispatchNotification(static_cast<int32_t>(data->dwData), reinterpret_cast<intptr_t>(&text));
    return 1;
  }
  return platform::DefWindowProc(window, message, wParam, lParam);
}

void TSetup::DispatchNotification(int32_t code, intptr_t param) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (code == snFinished) {
    state_ = ssFinished;
    if (param != 0) {
      MarkCancelled();
      AddError(resources_->GetString(u"Common", u"E4"));
    }
  }
  // A copy: a listener may unregister itself (or another) while it is called.
  const std::vector<std::shared_ptr<IInstallerNotify>> listeners = listeners_;
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(++d) {}
    ~Depth() { --depth; }
  } depth(dispatching_);
  for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
    (*it)->Notify(code, param);
}

void TSetup::ProductDecoded() {
  // A started run meets the fault in its worker and reports it there.
  if (state_ != ssIdle)
    return;
  try {
    resources_->WaitForProduct();
    return;
  } catch (...) {
    AddError(ExceptionMessage(std::current_exception()));
  }
  std::lock_guard<std::recursive_mutex> guard(lock_);
  state_ = ssFinished;
  DispatchNotification(snSetupFailed, 0);
}

void TSetup::Start(bool wait) {
  if (state_ != ssIdle)
    return;
  if (destPath_.empty())
    throw EInstallerInstallError(u"DestPath is empty");
  // Here, as both the silent run and the wizard's progress page pass through it before the
  // first action touches the folder.
  if (mode_ == smInstall) {
    const std::u16string error = DestPathError();
    if (!error.empty())
      throw EInstallerInstallError(error);
  }
  CheckFlags();
  // The worker lives in its own unit, which registers its class; a program built without
  // that unit cannot run actions at all.
  if (!SetupThreadClass)
    throw EInstallerGeneralError(u"Setup is malformed");
  state_ = ssRunning;
  thread_ = SetupThreadClass(*this);
  thread_->Resume();
  if (wait)
    thread_->WaitFor();
}

void TSetup::FreeThread() {
  // The run is over: a worker still waiting for the product need not wait for the rest of it.
  // It is told to stop first, so that the decode it sees aborted counts as the user's stop.
  if (thread_) {
    thread_->Terminate();
    resources_->StopDecoding();
  }
  thread_.reset();
}

void TSetup::TerminateThread() {
  if (thread_)
    thread_->Terminate();
}

std::vector<std::u16string> TSetup::FinalActionCommands() {
  std::vector<std::u16string> commands;
  if (HasErrors() || mode_ == smUninstall)
    return commands;
  const TSetupFlags all = FlagBit(sfAuto) | FlagBit(sfUpdate) | FlagBit(sfRun);
  const bool byDefault = (flags_ & all) == all;
  const TSetupScriptGroup& actions = resources_->Script().Actions;
  for (int i = 0; i < actions.Count(); ++i) {
    const std::u16string& fileName = actions.Items(i).FileName;
    if (settings_.ReadBool(u"Actions", fileName, byDefault))
      commands.push_back(resources_->ExpandVariables(fileName));
  }
  return commands;
}
