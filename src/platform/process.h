// Processes: start one from a Windows command line, wait for it to take input and to end, its
// exit code; the own command line and executable path; the image path of any process; pipes
// for capturing output.
//
// Threading: every function may be called from any thread. A Process object is used by one
// thread at a time. Waiting for a process with MsgWaitForObjects (messaging.h) keeps
// delivering sent messages meanwhile.
//
// Host backend: the program of the command line maps to a Linux file through the machine's
// paths; it is started with the command line split as the C runtime splits it, with the exact
// Windows command line in $SETUP_HOST_CMDLINE, and $SETUP_HOST_ELEVATED=1 when it runs
// elevated (inherited by its children). Every start is appended to the machine's process log.
#pragma once

#include "platform/file.h"
#include "platform/messaging.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr uint32_t StillActive = 259;

struct ProcessStartup {
  bool showWindow = true; // SW_SHOW / SW_HIDE; recorded in the process log on the host
  // Handles the new process gets as its standard input, output and error (inherited);
  // InvalidFileHandle keeps the caller's.
  FileHandle stdInput = InvalidFileHandle;
  FileHandle stdOutput = InvalidFileHandle;
  FileHandle stdError = InvalidFileHandle;
  std::u16string currentDirectory; // empty: the caller's
  bool elevated = false;           // start with administrator rights (the shell's "runas")
};

// A started process and its first thread. Handles are the backend's: on the host a pidfd for
// the process and none for the thread (whose id is the process id there); on Windows the
// process and thread handles CreateProcess returned. The object closes them.
class Process : public Waitable {
public:
  static constexpr intptr_t NoHandle = -1;
  Process(uint32_t id, intptr_t handle, uint32_t threadId, intptr_t threadHandle = NoHandle)
      : id_(id), handle_(handle), threadId_(threadId), threadHandle_(threadHandle) {}
  ~Process() override;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  uint32_t Id() const { return id_; }
  intptr_t NativeHandle() const override { return handle_; }
  uint32_t ThreadId() const { return threadId_; }
  intptr_t ThreadHandle() const { return threadHandle_; }
  // StillActive while it runs. An end by a signal gives 128 + the signal number, as shells
  // report it.
  bool GetExitCode(uint32_t& exitCode);

private:
  uint32_t id_;
  intptr_t handle_;
  uint32_t threadId_;
  intptr_t threadHandle_;
  bool reaped_ = false;
  uint32_t exitCode_ = StillActive;
};

// Starts the command line's program (the first token: quoted, or else the shortest run of
// blank-separated words that names an existing file, ".exe" added when it has no extension,
// as CreateProcess does). nullptr with the last error on failure: ErrorFileNotFound for a
// program that does not exist, ErrorBadExeFormat for a file that cannot be run.
std::unique_ptr<Process> CreateProcess(std::u16string_view commandLine,
                                       const ProcessStartup& startup = {});
// True once the process can take input (the host: as soon as it runs); false on a timeout.
bool WaitForInputIdle(Process& process, uint32_t timeoutMs);

uint32_t GetCurrentProcessId();
// The command line this process was started with (Windows form). Host backend: a process
// that the machine did not start (one run from a Linux shell) joins its arguments with
// JoinTypedArguments.
std::u16string GetCommandLine();
// The full Windows path of this process's executable.
std::u16string GetModuleFileName();
// The full Windows path of the executable of any live process; false with the last error.
bool QueryProcessImageName(uint32_t processId, std::u16string& imagePath);

// The C runtime's split of a command line into argv (argv[0] taken as the program name, the
// rest with its rules for quotes and backslashes).
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);
// The reverse for one argument: quoted (with backslashes doubled before quotes) when needed.
std::u16string QuoteArgument(std::u16string_view argument);
// Arguments joined with blanks as a user types them at a Windows prompt, for programs whose
// grammar has no escapes: an argument with a blank (or an empty one) is put in double quotes
// with its backslashes as they are, a switch with "=" ("/AUTO=C:\My Folder\") only after
// its "="; an argument that holds a double quote already is taken as written.
std::u16string JoinTypedArguments(const std::vector<std::u16string>& arguments);

// An anonymous pipe whose ends the new process may inherit.
bool CreatePipe(FileHandle& readEnd, FileHandle& writeEnd);
// How many bytes can be read from a pipe without blocking; false when the pipe failed. A pipe
// whose writers are all gone still reports what is left, then 0 bytes and brokenPipe.
bool PeekNamedPipe(FileHandle pipe, uint32_t& available, bool* brokenPipe = nullptr);

} // namespace platform
