// The one door to <windows.h> for the Win32 backend, and the conversions every backend file
// needs: UTF-16 strings to wide strings and back, handles to the interface's integer handles,
// paths to the form the file calls take.
//
// <windows.h> turns many Win32 names into A/W macros (CreateFile -> CreateFileW). The platform
// interface uses the same names for its own functions, so those macros are removed here; the
// backend calls the W functions by their full names.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>
// The SDK headers the backend needs beyond <windows.h>; here, so that the macros they define
// are removed below as well.
#include <commctrl.h>
#include <cstdint>
#include <exception>
#include <lmcons.h>
#include <objbase.h>
#include <oleacc.h>
#include <richedit.h>
#include <shellapi.h>
#include <shlobj.h>
#include <string>
#include <string_view>
#include <uiautomationclient.h>
#include <uiautomationcore.h>
#include <wincodec.h>
#include <wincrypt.h>

// MinGW's uiautomationcoreapi.h does not compile as C++ (a parameter named "new"); the
// constants the UI Automation provider needs from it, with the values UI Automation defines.
#ifndef UiaRootObjectId
#define UiaRootObjectId -25
#define UiaAppendRuntimeId 3
#define UIA_E_ELEMENTNOTENABLED 0x80040200
#define UIA_E_ELEMENTNOTAVAILABLE 0x80040201
#endif

#undef CharLower
#undef CharUpper
#undef CopyFile
#undef CreateDirectory
#undef CreateEvent
#undef CreateFile
#undef CreateProcess
#undef CreateWindow
#undef DefWindowProc
#undef DeleteFile
#undef DispatchMessage
#undef DrawText
#undef ExpandEnvironmentStrings
#undef FindFirstFile
#undef FindNextFile
#undef FindResource
#undef FindWindow
#undef GetCommandLine
#undef GetCurrentDirectory
#undef GetFileAttributes
#undef GetFileAttributesEx
#undef GetFullPathName
#undef GetLongPathName
#undef GetMessage
#undef GetModuleFileName
#undef GetSystemDirectory
#undef GetTempFileName
#undef GetTempPath
#undef GetUserName
#undef LoadLibrary
#undef MessageBox
#undef MoveFile
#undef MoveFileEx
#undef PeekMessage
#undef PostMessage
#undef RegCreateKeyEx
#undef RegDeleteKeyEx
#undef RegDeleteTree
#undef RegEnumKeyEx
#undef RegEnumValue
#undef RegOpenKeyEx
#undef RegQueryInfoKey
#undef RegQueryValueEx
#undef RegSetValueEx
#undef RegDeleteValue
#undef RegisterWindowMessage
#undef RemoveDirectory
#undef SendMessage
#undef SetCurrentDirectory
#undef SetFileAttributes
#undef ShellExecute
#undef ShellExecuteEx
#undef Yield

namespace platform::win32 {

// wchar_t is 16 bits wide with MinGW, as with every Windows compiler.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::wstring Wide(std::u16string_view text) {
  return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}
inline std::u16string FromWide(const wchar_t* text, size_t length) {
  return {reinterpret_cast<const char16_t*>(text), length};
}
inline std::u16string FromWide(const wchar_t* text) {
  return text ? FromWide(text, wcslen(text)) : std::u16string();
}

inline HANDLE ToHandle(intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}
inline intptr_t FromHandle(HANDLE handle) {
  return reinterpret_cast<intptr_t>(handle);
}

// The path as the file calls should get it: a full path longer than the classic limit gets
// the extended-length prefix ("\\?\C:\..." or "\\?\UNC\server\share\..."), after the
// normalisation that the prefix switches off on Windows' side. Shorter paths and paths that
// are not full stay as written, since some calls (and Wine) treat prefixed names differently.
std::wstring FilePath(std::u16string_view path);

// Calls a W function that fills a buffer and returns the length it needs (the Get*PathW
// family): grows the buffer until the result fits. False with the last error when the call
// fails (returns 0).
template <typename Call> bool FillBuffer(std::u16string& out, Call call) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0)
      return false;
    if (length < buffer.size()) {
      out = FromWide(buffer.data(), length);
      return true;
    }
    buffer.resize(length + 1);
  }
}

// C++ exceptions never cross a Windows frame. A window procedure hands the exception it caught
// to KeepProcedureException; the function that entered Windows on this thread (GetMessage,
// DispatchMessage, DestroyWindow, a window's Update or Close) raises it again through
// RaiseKeptException once Windows has returned. An exception for a message sent from another
// process cannot go back to its sender: it is written to the standard error, and the sender's
// call fails (ErrorInvalidFunction) when the sender is one of ours.
void KeepProcedureException(HWND window, std::exception_ptr exception);
void RaiseKeptException();

// Registers a window class of the module with that procedure and class style once per process.
// False with ERROR_CLASS_ALREADY_EXISTS when the name is taken by a class of another procedure.
bool RegisterClassOnce(const std::wstring& className, WNDPROC procedure, UINT style = 0,
                       HICON icon = nullptr);

// COM for the calling thread, for as long as a call needs it. A thread that already runs COM
// in the other apartment model keeps it; the objects the backend uses work in either.
class ComScope {
public:
  ComScope() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_))
      ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
  HRESULT Result() const { return result_; }

private:
  HRESULT result_;
};

// Releases a COM interface when it leaves scope.
template <typename T> class ComPtr {
public:
  ComPtr() = default;
  ~ComPtr() {
    if (pointer_)
      pointer_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T* operator->() const { return pointer_; }
  T* Get() const { return pointer_; }
  T** Out() { return &pointer_; }
  void** OutVoid() { return reinterpret_cast<void**>(&pointer_); }

private:
  T* pointer_ = nullptr;
};

// An HRESULT as the last-error code (the Win32 code it carries, or the HRESULT itself); false.
inline bool FailWith(HRESULT result) {
  ::SetLastError(HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result)
                                                            : static_cast<DWORD>(result));
  return false;
}

// FILETIME <-> the interface's 64-bit tick count.
inline uint64_t FromFileTime(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace platform::win32
