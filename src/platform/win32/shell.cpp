// Win32 backend of the shell.
//   [x] ShellExecuteEx, ShellExecute   ShellExecuteExW / ShellExecuteW, with the mask bits the
//                                      request asks for
//   [x] SHChangeNotify                 SHChangeNotify
//   [x] SaveShellLink                  IShellLinkW::SetPath + IPersistFile::Save
//   [x] LoadShellLinkTarget            IPersistFile::Load + IShellLinkW::GetPath (raw path,
//                                      without resolving a moved target)
#include "platform/shell.h"

#include "platform/errors.h"
#include "platform/text.h"
#include "platform/win32/elevation_prompt.h"
#include "platform/win32/win_support.h"

namespace platform {
namespace {

using win32::ComPtr;
using win32::ComScope;
using win32::FailWith;

// The ids come from the headers' __uuidof declarations: the IID_/CLSID_ constants would link
// the system's whole table of GUIDs into the program.
bool CreateLink(ComPtr<IShellLinkW>& link, ComPtr<IPersistFile>& file) {
  HRESULT result = ::CoCreateInstance(__uuidof(ShellLink), nullptr, CLSCTX_INPROC_SERVER,
                                      __uuidof(IShellLinkW), link.OutVoid());
  if (FAILED(result))
    return FailWith(result);
  result = link->QueryInterface(__uuidof(IPersistFile), file.OutVoid());
  if (FAILED(result))
    return FailWith(result);
  return true;
}

} // namespace

bool ShellExecuteEx(ShellExecuteInfo& info) {
  if (SameTextIgnoringCase(info.verb, u"runas") && win32::ElevationPromptRefused())
    return false;
  std::wstring verb = win32::Wide(info.verb);
  std::wstring file = win32::Wide(info.file);
  std::wstring parameters = win32::Wide(info.parameters);
  std::wstring directory = win32::Wide(info.directory);
  SHELLEXECUTEINFOW native{};
  native.cbSize = sizeof(native);
  native.fMask =
      (info.keepProcess ? SEE_MASK_NOCLOSEPROCESS : 0) | (info.noAsync ? SEE_MASK_NOASYNC : 0) |
      (info.noErrorUi ? SEE_MASK_FLAG_NO_UI : 0) | (info.noZoneChecks ? SEE_MASK_NOZONECHECKS : 0);
  native.lpVerb = verb.empty() ? nullptr : verb.c_str();
  native.lpFile = file.c_str();
  native.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  native.lpDirectory = directory.empty() ? nullptr : directory.c_str();
  native.nShow = info.show;
  if (!::ShellExecuteExW(&native))
    return false;
  if (info.keepProcess && native.hProcess)
    info.process = std::make_unique<Process>(::GetProcessId(native.hProcess),
                                             win32::FromHandle(native.hProcess), 0);
  return true;
}

intptr_t ShellExecute(std::u16string_view verb, std::u16string_view file,
                      std::u16string_view parameters, std::u16string_view directory, int show) {
  std::wstring wideVerb = win32::Wide(verb);
  std::wstring wideParameters = win32::Wide(parameters);
  std::wstring wideDirectory = win32::Wide(directory);
  HINSTANCE result = ::ShellExecuteW(nullptr, wideVerb.empty() ? nullptr : wideVerb.c_str(),
                                     win32::Wide(file).c_str(),
                                     wideParameters.empty() ? nullptr : wideParameters.c_str(),
                                     wideDirectory.empty() ? nullptr : wideDirectory.c_str(), show);
  return reinterpret_cast<intptr_t>(result);
}

void SHChangeNotify(uint32_t eventId, uint32_t flags) {
  ::SHChangeNotify(static_cast<LONG>(eventId), flags, nullptr, nullptr);
}

namespace {

bool SaveLink(std::u16string_view linkPath, std::u16string_view targetPath) {
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> file;
  if (!CreateLink(link, file))
    return false;
  HRESULT result = link->SetPath(win32::Wide(targetPath).c_str());
  if (SUCCEEDED(result))
    result = file->Save(win32::FilePath(linkPath).c_str(), TRUE);
  return SUCCEEDED(result) || FailWith(result);
}

bool LoadLinkTarget(std::u16string_view linkPath, std::u16string& targetPath) {
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> file;
  if (!CreateLink(link, file))
    return false;
  std::wstring path = win32::FilePath(linkPath);
  if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
    return false; // the file's own error, not the loader's
  HRESULT result = file->Load(path.c_str(), STGM_READ);
  if (FAILED(result)) {
    // The file is there; what the loader refuses is not a link.
    ::SetLastError(ErrorBadFormat);
    return false;
  }
  wchar_t target[MAX_PATH] = {};
  result = link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
  if (FAILED(result))
    return FailWith(result);
  targetPath = win32::FromWide(target);
  return true;
}

// Runs a link call with COM initialised; the last error is the call's, not what releasing
// the objects and COM left behind.
template <typename Call> bool WithCom(Call call) {
  bool succeeded = false;
  uint32_t error = 0;
  {
    ComScope com;
    if (!com.Usable())
      return FailWith(com.Result());
    succeeded = call();
    error = ::GetLastError();
  }
  ::SetLastError(error);
  return succeeded;
}

} // namespace

bool SaveShellLink(std::u16string_view linkPath, std::u16string_view targetPath) {
  return WithCom([&] { return SaveLink(linkPath, targetPath); });
}

bool LoadShellLinkTarget(std::u16string_view linkPath, std::u16string& targetPath) {
  return WithCom([&] { return LoadLinkTarget(linkPath, targetPath); });
}

} // namespace platform
