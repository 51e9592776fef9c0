// Host backend of processes: Windows command lines started as Linux programs of the machine.
#include "platform/process.h"

#include "platform/errors.h"
#include "platform/host/machine_log.h"
#include "platform/host/path_mapping.h"
#include "platform/host/process_table.h"
#include "platform/text.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A program name as written: a Windows path, an absolute Linux path, or a name relative to
// the current folder.
bool MapProgram(std::u16string_view name, std::string& hostPath) {
  bool absolute = (name.size() >= 2 && name[1] == u':') || name.substr(0, 2) == u"\\\\" ||
                  (!name.empty() && name[0] == u'/');
  if (absolute)
    return host::MapToHostPath(name, hostPath);
  hostPath = Utf16ToUtf8(name);
  for (auto& c : hostPath)
    if (c == '\\')
      c = '/';
  return !hostPath.empty();
}

// Windows has no permission to execute: a program that can be read can be started. Files the
// machine's programs write (an installed program) have no execute bits on the host, so the
// bits go with the read bits before the start.
void AllowExecution(const std::string& hostPath) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return;
  const mode_t mode = st.st_mode & 07777;
  const mode_t wanted = mode | ((mode & 0444) >> 2);
  if (wanted != mode)
    ::chmod(hostPath.c_str(), wanted);
}

bool HasExtension(std::u16string_view name) {
  size_t dot = name.find_last_of(u'.');
  size_t separator = name.find_last_of(u"\\/");
  return dot != std::u16string_view::npos &&
         (separator == std::u16string_view::npos || dot > separator);
}

// CreateProcess without an application name: a quoted first token, else the shortest run of
// blank-separated words that names an existing file (so an unquoted "C:\Program Files\x.exe"
// still works), ".exe" added to a name without an extension.
bool FindProgram(std::u16string_view line, std::u16string& program, std::string& hostPath) {
  size_t start = line.find_first_not_of(u" \t");
  if (start == std::u16string_view::npos) {
    SetLastError(ErrorFileNotFound);
    return false;
  }
  std::vector<std::u16string> candidates;
  if (line[start] == u'"') {
    size_t close = line.find(u'"', start + 1);
    candidates.emplace_back(line.substr(start + 1, close == line.npos ? close : close - start - 1));
  } else {
    for (size_t i = start; i <= line.size(); ++i)
      if (i == line.size() || line[i] == u' ' || line[i] == u'\t')
        candidates.emplace_back(line.substr(start, i - start));
  }
  for (const auto& candidate : candidates) {
    std::u16string names[2] = {candidate + u".exe", candidate};
    for (int i = HasExtension(candidate) ? 1 : 0; i < 2; ++i) {
      std::string mapped;
      if (MapProgram(names[i], mapped) && IsRegularFile(mapped)) {
        program = names[i];
        hostPath = mapped;
        return true;
      }
    }
  }
  SetLastError(ErrorFileNotFound);
  return false;
}

std::u16string FullWindowsPath(std::u16string_view program, const std::string& hostPath) {
  if (program.size() >= 2 && program[1] == u':')
    return std::u16string(program);
  char resolved[PATH_MAX];
  std::u16string windows;
  if (::realpath(hostPath.c_str(), resolved) && host::MapToWindowsPath(resolved, windows))
    return windows;
  return std::u16string(program);
}

// What the child reports when it cannot enter the working folder (errno values are smaller).
constexpr int ChdirFailed = 0x10000;

uint32_t ExecError(int error) {
  switch (error) {
  case ChdirFailed:
    return ErrorDirectory; // as CreateProcess answers for a working folder that is not one
  case ENOENT:
    return ErrorFileNotFound;
  case ENOEXEC:
  case EINVAL:
  case ELIBBAD:
    return ErrorBadExeFormat;
  case ENOMEM:
    return ErrorNotEnoughMemory;
  default:
    return ErrorAccessDenied;
  }
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

} // namespace

Process::~Process() {
  uint32_t ignored;
  GetExitCode(ignored); // reaps an ended child, so that it does not linger as a zombie
  if (handle_ >= 0)
    ::close(static_cast<int>(handle_));
}

bool Process::GetExitCode(uint32_t& exitCode) {
  if (!reaped_) {
    int status = 0;
    const auto pid = static_cast<pid_t>(id_);
    pid_t result = ::waitpid(pid, &status, WNOHANG);
    if (result < 0) {
      SetLastError(ErrorInvalidHandle);
      return false;
    }
    if (result == pid) {
      reaped_ = true;
      exitCode_ = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status))
                                    : 128u + static_cast<uint32_t>(WTERMSIG(status));
    }
  }
  exitCode = exitCode_;
  return true;
}

std::unique_ptr<Process> CreateProcess(std::u16string_view commandLine,
                                       const ProcessStartup& startup) {
  std::u16string program;
  std::string hostPath;
  if (!FindProgram(commandLine, program, hostPath))
    return nullptr;
  std::string hostFolder;
  if (!startup.currentDirectory.empty() &&
      !host::MapToHostPath(startup.currentDirectory, hostFolder))
    return nullptr;
  std::u16string imagePath = FullWindowsPath(program, hostPath);
  AllowExecution(hostPath);

  // Everything the child needs is prepared before fork: after it, only async-signal-safe calls.
  std::vector<std::string> args;
  for (const auto& arg : SplitCommandLine(commandLine))
    args.push_back(Utf16ToUtf8(arg));
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view entry(*e);
    if (entry.starts_with("SETUP_HOST_CMDLINE=") ||
        (startup.elevated && entry.starts_with("SETUP_HOST_ELEVATED=")))
      continue;
    env.emplace_back(entry);
  }
  env.push_back("SETUP_HOST_CMDLINE=" + Utf16ToUtf8(commandLine));
  if (startup.elevated)
    env.push_back("SETUP_HOST_ELEVATED=1");
  auto argv = Pointers(args);
  auto envp = Pointers(env);

  // The child waits at the gate until its record is written, so that it never looks itself up
  // before; the error pipe reports a failed exec (it closes on a successful one).
  int gate[2], errorPipe[2];
  if (::pipe2(gate, O_CLOEXEC) != 0)
    return SetLastError(ErrorTooManyOpenFiles), nullptr;
  if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
    ::close(gate[0]);
    ::close(gate[1]);
    return SetLastError(ErrorTooManyOpenFiles), nullptr;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    char byte;
    ::close(gate[1]);
    while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
    }
    int handles[3] = {static_cast<int>(startup.stdInput), static_cast<int>(startup.stdOutput),
                      static_cast<int>(startup.stdError)};
    for (int i = 0; i < 3; ++i)
      if (handles[i] >= 0 && ::dup2(handles[i], i) < 0)
        _exit(127);
    int error = 0;
    if (!hostFolder.empty() && ::chdir(hostFolder.c_str()) != 0)
      error = ChdirFailed;
    if (!error) {
      ::execve(hostPath.c_str(), argv.data(), envp.data());
      error = errno;
    }
    ssize_t ignored = ::write(errorPipe[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  ::close(gate[0]);
  ::close(errorPipe[1]);
  if (pid < 0) {
    ::close(gate[1]);
    ::close(errorPipe[0]);
    SetLastError(ErrorNotEnoughMemory);
    return nullptr;
  }
  host::ProcessIdentity identity;
  if (host::ReadProcessIdentity(pid, identity))
    host::RecordProcess(identity, imagePath, commandLine);
  ::close(gate[1]); // opens the gate
  int error = 0;
  ssize_t n;
  do
    n = ::read(errorPipe[0], &error, sizeof error);
  while (n < 0 && errno == EINTR);
  ::close(errorPipe[0]);
  if (n == sizeof error) {
    ::waitpid(pid, nullptr, 0);
    SetLastError(ExecError(error));
    return nullptr;
  }
  int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidFd < 0) {
    // Without a descriptor the process could not be waited for: do not leave it unowned.
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    SetLastError(ErrorNotEnoughMemory);
    return nullptr;
  }
  host::AppendMachineLog(host::MachineLogKind::Process,
                         {imagePath, std::u16string(commandLine),
                          startup.elevated ? u"runas" : u"open",
                          startup.showWindow ? u"shown" : u"hidden"});
  // A Linux process's first thread has the process's id.
  return std::make_unique<Process>(static_cast<uint32_t>(pid), pidFd, static_cast<uint32_t>(pid));
}

bool WaitForInputIdle(Process& process, uint32_t) {
  uint32_t code;
  return process.GetExitCode(code);
}

uint32_t GetCurrentProcessId() {
  return static_cast<uint32_t>(::getpid());
}

std::u16string GetCommandLine() {
  std::u16string image, line;
  if (host::LookupProcess(::getpid(), image, &line))
    return line;
  // Set (and never empty) for every program the machine starts; an empty one stands for none.
  if (const char* env = std::getenv("SETUP_HOST_CMDLINE"); env && *env)
    return Utf8ToUtf16(env);
  // Started from a Linux shell: the arguments are what the user typed, so they reach the
  // program as a Windows user would have typed them, not quoted for the C runtime's rules.
  std::string args;
  host::ReadWholeFile("/proc/self/cmdline", args);
  std::vector<std::u16string> arguments;
  size_t start = 0;
  while (start < args.size()) {
    size_t end = args.find('\0', start);
    if (end == std::string::npos)
      end = args.size();
    arguments.push_back(Utf8ToUtf16(args.substr(start, end - start)));
    start = end + 1;
  }
  return JoinTypedArguments(arguments);
}

namespace {

bool ImageOfLinuxProcess(int pid, std::u16string& imagePath) {
  char target[PATH_MAX];
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) {
    SetLastError(ErrorAccessDenied);
    return false;
  }
  return host::MapToWindowsPath(std::string_view(target, static_cast<size_t>(n)), imagePath);
}

} // namespace

std::u16string GetModuleFileName() {
  std::u16string image;
  if (host::LookupProcess(::getpid(), image, nullptr) || ImageOfLinuxProcess(::getpid(), image))
    return image;
  return {};
}

bool QueryProcessImageName(uint32_t processId, std::u16string& imagePath) {
  int pid = static_cast<int>(processId);
  if (host::LookupProcess(pid, imagePath, nullptr))
    return true;
  host::ProcessIdentity identity;
  if (!host::ReadProcessIdentity(pid, identity)) {
    SetLastError(ErrorInvalidParameter); // as OpenProcess answers for a pid that is gone
    return false;
  }
  return ImageOfLinuxProcess(pid, imagePath);
}

bool CreatePipe(FileHandle& readEnd, FileHandle& writeEnd) {
  int fds[2];
  // Close-on-exec: a child gets an end only through ProcessStartup, where dup2 clears it.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    SetLastError(ErrorTooManyOpenFiles);
    return false;
  }
  readEnd = fds[0];
  writeEnd = fds[1];
  return true;
}

bool PeekNamedPipe(FileHandle pipe, uint32_t& available, bool* brokenPipe) {
  int count = 0;
  if (::ioctl(static_cast<int>(pipe), FIONREAD, &count) != 0) {
    SetLastError(ErrorInvalidHandle);
    return false;
  }
  available = static_cast<uint32_t>(count);
  if (brokenPipe) {
    // No data and a hang-up: every writer has closed its end.
    pollfd fd{static_cast<int>(pipe), POLLIN, 0};
    *brokenPipe = count == 0 && ::poll(&fd, 1, 0) == 1 && (fd.revents & POLLHUP);
  }
  return true;
}

} // namespace platform
