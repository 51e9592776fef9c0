// Win32 backend of processes.
//   [x] CreateProcess           CreateProcessW (the system finds the program of the command
//                               line); elevated starts go through ShellExecuteExW "runas"
//   [x] Process                 process and first-thread handles; GetExitCodeProcess
//   [x] WaitForInputIdle, GetCurrentProcessId, GetCommandLine (GetCommandLineW),
//       GetModuleFileName (GetModuleFileNameW), QueryProcessImageName
//       (QueryFullProcessImageNameW)
//   [x] CreatePipe, PeekNamedPipe
#include "platform/process.h"

#include "platform/errors.h"
#include "platform/win32/elevation_prompt.h"
#include "platform/win32/win_support.h"

namespace platform {
namespace {

using win32::FromHandle;
using win32::ToHandle;

// A handle the child gets must be inheritable; the caller's own is left as it was.
HANDLE InheritableOrDefault(FileHandle handle, DWORD standard) {
  HANDLE native = handle == InvalidFileHandle ? ::GetStdHandle(standard) : ToHandle(handle);
  if (native && native != INVALID_HANDLE_VALUE)
    ::SetHandleInformation(native, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return native;
}

std::unique_ptr<Process> CreateElevated(std::u16string_view commandLine,
                                        const ProcessStartup& startup) {
  if (win32::ElevationPromptRefused())
    return nullptr;
  std::vector<std::u16string> parts = SplitCommandLine(commandLine);
  if (parts.empty()) {
    ::SetLastError(ErrorFileNotFound);
    return nullptr;
  }
  // The parameters are the command line after the program, exactly as written.
  std::u16string_view rest = commandLine;
  size_t programEnd = 0;
  if (!rest.empty() && rest[0] == u'"') {
    programEnd = rest.find(u'"', 1);
    programEnd = programEnd == std::u16string_view::npos ? rest.size() : programEnd + 1;
  } else {
    programEnd = std::min(rest.find_first_of(u" \t"), rest.size());
  }
  std::wstring file = win32::Wide(parts[0]);
  std::wstring parameters = win32::Wide(rest.substr(programEnd));
  std::wstring directory = win32::Wide(startup.currentDirectory);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"runas";
  info.lpFile = file.c_str();
  info.lpParameters = parameters.c_str();
  info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
  info.nShow = startup.showWindow ? SW_SHOW : SW_HIDE;
  if (!::ShellExecuteExW(&info))
    return nullptr;
  if (!info.hProcess) {
    ::SetLastError(ErrorInvalidHandle);
    return nullptr;
  }
  return std::make_unique<Process>(::GetProcessId(info.hProcess), FromHandle(info.hProcess), 0);
}

} // namespace

Process::~Process() {
  if (handle_ != NoHandle && handle_)
    ::CloseHandle(ToHandle(handle_));
  if (threadHandle_ != NoHandle && threadHandle_)
    ::CloseHandle(ToHandle(threadHandle_));
}

bool Process::GetExitCode(uint32_t& exitCode) {
  DWORD code = 0;
  if (!::GetExitCodeProcess(ToHandle(handle_), &code))
    return false;
  exitCode = code;
  return true;
}

std::unique_ptr<Process> CreateProcess(std::u16string_view commandLine,
                                       const ProcessStartup& startup) {
  if (startup.elevated)
    return CreateElevated(commandLine, startup);
  STARTUPINFOW info{};
  info.cb = sizeof(info);
  info.dwFlags = STARTF_USESHOWWINDOW;
  info.wShowWindow = startup.showWindow ? SW_SHOW : SW_HIDE;
  bool redirects = startup.stdInput != InvalidFileHandle ||
                   startup.stdOutput != InvalidFileHandle || startup.stdError != InvalidFileHandle;
  if (redirects) {
    info.dwFlags |= STARTF_USESTDHANDLES;
    info.hStdInput = InheritableOrDefault(startup.stdInput, STD_INPUT_HANDLE);
    info.hStdOutput = InheritableOrDefault(startup.stdOutput, STD_OUTPUT_HANDLE);
    info.hStdError = InheritableOrDefault(startup.stdError, STD_ERROR_HANDLE);
  }
  // CreateProcessW may write into the command line, so it gets its own copy.
  std::wstring line = win32::Wide(commandLine);
  std::wstring directory = win32::Wide(startup.currentDirectory);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &info, &started))
    return nullptr;
  return std::make_unique<Process>(started.dwProcessId, FromHandle(started.hProcess),
                                   started.dwThreadId, FromHandle(started.hThread));
}

bool WaitForInputIdle(Process& process, uint32_t timeoutMs) {
  // A console program has no input queue to wait for (WAIT_FAILED): it can take input at once.
  DWORD result = ::WaitForInputIdle(ToHandle(process.NativeHandle()), timeoutMs);
  return result != WAIT_TIMEOUT;
}

uint32_t GetCurrentProcessId() {
  return ::GetCurrentProcessId();
}

std::u16string GetCommandLine() {
  return win32::FromWide(::GetCommandLineW());
}

std::u16string GetModuleFileName() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A full buffer means the name was cut short.
    if (length < buffer.size())
      return win32::FromWide(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

bool QueryProcessImageName(uint32_t processId, std::u16string& imagePath) {
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process)
    return false;
  std::wstring buffer(32768, L'\0');
  DWORD size = static_cast<DWORD>(buffer.size());
  BOOL ok = ::QueryFullProcessImageNameW(process, 0, buffer.data(), &size);
  uint32_t error = ::GetLastError();
  ::CloseHandle(process);
  if (!ok) {
    ::SetLastError(error);
    return false;
  }
  imagePath = win32::FromWide(buffer.data(), size);
  return true;
}

bool CreatePipe(FileHandle& readEnd, FileHandle& writeEnd) {
  // Not inheritable yet: CreateProcess makes inheritable only the end it hands to the child,
  // so that no other child keeps the pipe open by holding a copy of the other end.
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  if (!::CreatePipe(&reader, &writer, nullptr, 0))
    return false;
  readEnd = FromHandle(reader);
  writeEnd = FromHandle(writer);
  return true;
}

bool PeekNamedPipe(FileHandle pipe, uint32_t& available, bool* brokenPipe) {
  DWORD bytes = 0;
  if (brokenPipe)
    *brokenPipe = false;
  if (!::PeekNamedPipe(ToHandle(pipe), nullptr, 0, nullptr, &bytes, nullptr)) {
    // The writers are gone and everything has been read.
    if (::GetLastError() == ERROR_BROKEN_PIPE) {
      available = 0;
      if (brokenPipe)
        *brokenPipe = true;
      return true;
    }
    return false;
  }
  available = bytes;
  return true;
}

} // namespace platform
