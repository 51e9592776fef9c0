// Runs a program of the build as a child process with a pipe on its standard output, for
// tests that need another process to hold something while they act.
#pragma once

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class ChildProcess {
public:
  // program is a file name in $KOVA_BIN_DIR, or an absolute path.
  ChildProcess(const std::string& program, const std::vector<std::string>& args) {
    const char* bin = std::getenv("KOVA_BIN_DIR");
    std::string path =
        program.starts_with('/') ? program : std::string(bin ? bin : ".") + "/" + program;
    int fds[2];
    if (::pipe(fds) != 0)
      throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0)
      throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      ::close(fds[1]);
      std::vector<char*> argv{const_cast<char*>(path.c_str())};
      for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(path.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~ChildProcess() {
    Stop();
    ::close(out_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of its output (without the line end); empty at the end of the output.
  std::string ReadLine() {
    std::string line;
    char c;
    while (::read(out_, &c, 1) == 1 && c != '\n')
      line += c;
    return line;
  }
  // Terminates it (if still running) and returns its exit status.
  int Stop() {
    if (pid_ <= 0)
      return status_;
    ::kill(pid_, SIGTERM);
    return Wait();
  }
  int Wait() {
    if (pid_ <= 0)
      return status_;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }

private:
  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = -1;
};
