// Runs one of our programs as a process, for tests that check a tool from the outside.
//
//   ToolResult r = RunTool("setup-tool", {"cmdline", "/AUTO"});
//   EXPECT_EQ(r.ExitCode, 0) << r.Err;
//
// The program is taken from $KOVA_BIN_DIR (set by CTest for every test program), unless given
// as an absolute path, and started
// directly with posix_spawn, so arguments reach it byte for byte, with no shell in between.
// Standard output and error are captured separately; standard input is the given text. The
// result comes when the program has ended and its outputs are closed (a background process
// that keeps them open holds the result up to the timeout).
// Header-only so that any test program can include it as "tools/run_tool.h".
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

struct ToolOptions {
  // Extra environment variables as "NAME=VALUE"; they override inherited ones.
  std::vector<std::string> Env;
  std::string Stdin;
  // The folder the process starts in; empty: this process's current folder.
  std::string WorkingDirectory;
  // The process is killed when it runs longer; the result then has TimedOut set.
  std::chrono::milliseconds Timeout = std::chrono::seconds(60);
};

struct ToolResult {
  // The exit status; a process ended by a signal gives minus the signal number.
  int ExitCode = -1;
  std::string Out;
  std::string Err;
  bool TimedOut = false;
};

namespace run_tool_detail {

[[noreturn]] inline void Fail(const std::string& what) {
  throw std::runtime_error("RunTool: " + what + ": " + std::strerror(errno));
}

// Closes the descriptors it holds when the scope ends, whatever way it ends. Both ends are
// close-on-exec, so that a child gets only the ends it is given as 0, 1 and 2.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    if (pipe2(fd, O_CLOEXEC) != 0)
      Fail("pipe");
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (fd[0] >= 0)
      close(fd[0]);
    fd[0] = -1;
  }
  void CloseWrite() {
    if (fd[1] >= 0)
      close(fd[1]);
    fd[1] = -1;
  }
};

inline std::string VariableName(const std::string& assignment) {
  return assignment.substr(0, assignment.find('='));
}

inline std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string name = VariableName(*e);
    bool overridden = false;
    for (const auto& x : extra)
      overridden = overridden || VariableName(x) == name;
    if (!overridden)
      env.emplace_back(*e);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

inline std::vector<char*> PointerArray(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings)
    out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

} // namespace run_tool_detail

// The full path of one of our programs in $KOVA_BIN_DIR; an absolute path is taken as it is.
inline std::string ToolPath(const std::string& program) {
  if (program.starts_with('/'))
    return program;
  const char* dir = std::getenv("KOVA_BIN_DIR");
  if (dir == nullptr || *dir == '\0')
    throw std::runtime_error("RunTool: KOVA_BIN_DIR is not set (run the tests through ctest)");
  return std::string(dir) + "/" + program;
}

inline ToolResult RunTool(const std::string& program, std::vector<std::string> args,
                          const ToolOptions& options = {}) {
  using namespace run_tool_detail;
  // A child that exits without reading its input must not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  std::string path = ToolPath(program);
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), std::make_move_iterator(args.begin()),
              std::make_move_iterator(args.end()));
  std::vector<std::string> env = Environment(options.Env);
  std::vector<char*> argvPointers = PointerArray(argv);
  std::vector<char*> envPointers = PointerArray(env);

  Pipe in, out, err;
  // Our end of the input only: a blocking write of more than the pipe holds would wait for a
  // child that is itself waiting for us to read its output.
  if (fcntl(in.fd[1], F_SETFL, O_NONBLOCK) != 0)
    Fail("fcntl");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
  if (!options.WorkingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.WorkingDirectory.c_str());
  // The child gets SIGPIPE back at its default, whatever this process does with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int spawnError = posix_spawn(&pid, path.c_str(), &actions, &attributes, argvPointers.data(),
                                     envPointers.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError != 0) {
    errno = spawnError;
    Fail("cannot start " + path);
  }
  in.CloseRead();
  out.CloseWrite();
  err.CloseWrite();

  // Feed standard input and drain both outputs together, so that a child that fills one
  // pipe while we wait on another cannot block us both.
  ToolResult result;
  size_t written = 0;
  if (options.Stdin.empty())
    in.CloseWrite();
  const auto deadline = std::chrono::steady_clock::now() + options.Timeout;
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      result.TimedOut = true;
      break;
    }
    pollfd fds[3] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}, {in.fd[1], POLLOUT, 0}};
    const int waitMs = static_cast<int>(std::min<long long>(left.count(), 1000));
    if (poll(fds, 3, waitMs) < 0) {
      if (errno == EINTR)
        continue;
      Fail("poll");
    }
    std::pair<Pipe*, std::string*> readers[] = {{&out, &result.Out}, {&err, &result.Err}};
    for (int k = 0; k < 2; ++k) {
      if ((fds[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
        continue;
      char buffer[65536];
      const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0)
        readers[k].second->append(buffer, static_cast<size_t>(n));
      else if (n == 0 || errno != EINTR)
        readers[k].first->CloseRead();
    }
    if (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) {
      const ssize_t n =
          write(in.fd[1], options.Stdin.data() + written, options.Stdin.size() - written);
      if (n > 0)
        written += static_cast<size_t>(n);
      const bool retry = n < 0 && (errno == EAGAIN || errno == EINTR);
      if ((n < 0 && !retry) || written == options.Stdin.size())
        in.CloseWrite();
    }
  }
  in.CloseWrite();

  // A child may close its outputs and go on running; the deadline holds for it as well.
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, result.TimedOut ? 0 : WNOHANG);
    if (done == pid)
      break;
    if (done < 0 && errno != EINTR)
      Fail("waitpid");
    if (done == 0 && std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      result.TimedOut = true;
    } else if (done == 0) {
      usleep(5000);
    }
  }
  if (WIFEXITED(status))
    result.ExitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.ExitCode = -WTERMSIG(status);
  return result;
}
