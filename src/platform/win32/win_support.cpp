// Win32 backend: the helpers of win_support.h that need more than a line.
#include "platform/win32/win_support.h"

#include "platform/windows_path.h"

#include <map>
#include <mutex>

namespace platform::win32 {
namespace {
// CreateDirectoryW's limit (MAX_PATH less room for an 8.3 name) is the lowest of the classic
// limits, so every call that may create a folder stays below it without the prefix.
constexpr size_t ClassicPathLimit = MAX_PATH - 12;
} // namespace

std::wstring FilePath(std::u16string_view path) {
  if (path.size() < ClassicPathLimit || path.starts_with(u"\\\\?\\"))
    return Wide(path);
  std::u16string current;
  FillBuffer(current,
             [](wchar_t* buffer, DWORD size) { return ::GetCurrentDirectoryW(size, buffer); });
  std::u16string full;
  WindowsPath parsed;
  if (!GetFullWindowsPath(path, current, full) || !ParseFullPath(full, parsed))
    return Wide(path);
  if (parsed.root == PathRoot::Drive)
    return L"\\\\?\\" + Wide(full);
  if (parsed.root == PathRoot::Unc)
    return L"\\\\?\\UNC\\" + Wide(std::u16string_view(full).substr(2));
  return Wide(full);
}

bool RegisterClassOnce(const std::wstring& className, WNDPROC procedure, UINT style, HICON icon) {
  static std::mutex mutex;
  static std::map<std::wstring, WNDPROC> registered;
  std::lock_guard lock(mutex);
  auto known = registered.find(className);
  if (known != registered.end()) {
    if (known->second == procedure)
      return true;
    ::SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return false;
  }
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = style;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hIcon = icon;
  windowClass.lpszClassName = className.c_str();
  if (!::RegisterClassExW(&windowClass))
    return false;
  registered.emplace(className, procedure);
  return true;
}

} // namespace platform::win32
