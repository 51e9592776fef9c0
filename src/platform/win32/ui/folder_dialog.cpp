// Windows backend of the folder dialog: the shell's item dialog in folder mode.
#include "platform/ui/folder_dialog.h"

#include "platform/win32/win_support.h"

namespace platform::ui {

using namespace platform::win32;

FolderDialogResult ShowFolderDialog(WindowHandle owner, const FolderDialogTexts& texts,
                                    std::u16string_view start, std::u16string& folder) {
  ComScope com;
  if (!com.Usable()) {
    FailWith(com.Result());
    return FolderDialogResult::Unavailable;
  }
  ComPtr<IFileOpenDialog> dialog;
  HRESULT result = ::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IFileOpenDialog, dialog.OutVoid());
  if (FAILED(result)) {
    FailWith(result);
    return FolderDialogResult::Unavailable;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  if (!texts.title.empty())
    dialog->SetTitle(Wide(texts.title).c_str());
  if (!texts.ok.empty())
    dialog->SetOkButtonLabel(Wide(texts.ok).c_str());
  if (!start.empty()) {
    // A folder yet to be made (the product's folder under a parent) starts at the nearest
    // folder that exists.
    std::wstring path = Wide(start);
    while (!path.empty()) {
      while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
      const DWORD attributes = ::GetFileAttributesW(path.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        break;
      const size_t slash = path.find_last_of(L"\\/");
      path = slash == std::wstring::npos || path.size() <= 3 ? std::wstring()
                                                             : path.substr(0, slash + 1);
    }
    ComPtr<IShellItem> item;
    if (!path.empty() && SUCCEEDED(::SHCreateItemFromParsingName(path.c_str(), nullptr,
                                                                 IID_IShellItem, item.OutVoid())))
      dialog->SetFolder(item.Get());
  }
  result = dialog->Show(reinterpret_cast<HWND>(owner));
  if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED))
    return FolderDialogResult::Cancelled;
  if (FAILED(result)) {
    FailWith(result);
    return FolderDialogResult::Unavailable;
  }
  ComPtr<IShellItem> chosen;
  result = dialog->GetResult(chosen.Out());
  PWSTR name = nullptr;
  if (SUCCEEDED(result))
    result = chosen->GetDisplayName(SIGDN_FILESYSPATH, &name);
  if (FAILED(result)) {
    FailWith(result);
    return FolderDialogResult::Unavailable;
  }
  folder = FromWide(name);
  ::CoTaskMemFree(name);
  return FolderDialogResult::Chosen;
}

} // namespace platform::ui
