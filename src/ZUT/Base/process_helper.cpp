#include "ZUT/Base/process_helper.h"

#include "platform/messaging.h"

#include <vector>

namespace {

constexpr uint32_t InputIdleTimeoutMs = 5000;
constexpr uint32_t PollIntervalMs = 10;

// Reads what the pipe holds now into the stream, without waiting for more.
void Drain(platform::FileHandle pipe, TStream* stream) {
  if (pipe == platform::InvalidFileHandle)
    return;
  uint32_t available = 0;
  std::vector<char> buffer;
  while (platform::PeekNamedPipe(pipe, available) && available > 0) {
    buffer.resize(available);
    uint32_t read = 0;
    if (!platform::ReadFile(pipe, buffer.data(), available, read) || read == 0)
      return;
    stream->WriteBuffer(buffer.data(), read);
  }
}

// Closes the handles it holds when the call ends, however it ends.
struct Pipe {
  platform::FileHandle read = platform::InvalidFileHandle;
  platform::FileHandle write = platform::InvalidFileHandle;
  ~Pipe() {
    CloseWrite();
    if (read != platform::InvalidFileHandle)
      platform::CloseHandle(read);
  }
  void CloseWrite() {
    if (write != platform::InvalidFileHandle)
      platform::CloseHandle(write);
    write = platform::InvalidFileHandle;
  }
};

} // namespace

bool TProcessHelper::Execute(std::u16string_view commandLine, uint32_t flags, uint32_t* exitCode,
                             std::unique_ptr<platform::Process>* process, TStream* output,
                             TStream* error) {
  bool wait = flags & pfWait;
  bool capture = wait && (output || error);
  Pipe out, err;
  platform::ProcessStartup startup;
  startup.showWindow = flags & pfShowWindow;
  if (capture) {
    if ((output && !platform::CreatePipe(out.read, out.write)) ||
        (error && !platform::CreatePipe(err.read, err.write)))
      return false;
    startup.stdOutput = out.write;
    startup.stdError = err.write;
  }
  auto started = platform::CreateProcess(commandLine, startup);
  // Only the child may hold the write ends now, so that the pipes end with it.
  out.CloseWrite();
  err.CloseWrite();
  if (!started || !platform::WaitForInputIdle(*started, InputIdleTimeoutMs))
    return false;
  if (!wait) {
    if (process)
      *process = std::move(started);
    return true;
  }
  if (capture) {
    while (platform::WaitForSingleObject(*started, PollIntervalMs) == platform::WaitTimeout) {
      Drain(out.read, output);
      Drain(err.read, error);
    }
    Drain(out.read, output);
    Drain(err.read, error);
  } else {
    platform::WaitForSingleObject(*started, platform::Infinite);
  }
  if (exitCode)
    started->GetExitCode(*exitCode);
  return true;
}
