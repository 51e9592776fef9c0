// Host backend: live-process checks through /proc and the records of started processes.
#include "platform/host/process_table.h"

#include "platform/host/machine.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::host {

bool ReadProcessIdentity(int pid, ProcessIdentity& identity) {
  if (pid <= 0)
    return false;
  std::string stat;
  if (!ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", stat))
    return false;
  // The command name in parentheses may itself hold blanks and parentheses: fields are
  // counted from the last ')'.
  size_t close = stat.rfind(')');
  if (close == std::string::npos)
    return false;
  unsigned long long startTime = 0;
  char state = 0;
  // Fields after the name: 3 state, then 4..21, and 22 starttime.
  const char* rest = stat.c_str() + close + 1;
  if (std::sscanf(rest,
                  " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d "
                  "%*d %llu",
                  &state, &startTime) != 2)
    return false;
  if (state == 'Z' || state == 'X')
    return false;
  identity.pid = pid;
  identity.startTime = startTime;
  return true;
}

bool IsProcessAlive(const ProcessIdentity& identity) {
  ProcessIdentity now;
  return ReadProcessIdentity(identity.pid, now) && now.startTime == identity.startTime;
}

void RecordProcess(const ProcessIdentity& identity, std::u16string_view imagePath,
                   std::u16string_view commandLine) {
  std::string folder = RunFolder("processes");
  if (folder.empty())
    return;
  // The command line goes last: it is the only field that might hold a line break.
  std::string content = std::to_string(identity.startTime) + "\n" + Utf16ToUtf8(imagePath) + "\n" +
                        Utf16ToUtf8(commandLine);
  WriteFileAtomically(folder + "/" + std::to_string(identity.pid), content);
}

bool LookupProcess(int pid, std::u16string& imagePath, std::u16string* commandLine) {
  std::string path = MachineRoot() + "/run/processes/" + std::to_string(pid);
  std::string content;
  if (!ReadWholeFile(path, content))
    return false;
  size_t first = content.find('\n');
  size_t second = first == std::string::npos ? first : content.find('\n', first + 1);
  if (second == std::string::npos)
    return false;
  ProcessIdentity identity;
  if (!ReadProcessIdentity(pid, identity) ||
      std::to_string(identity.startTime) != content.substr(0, first)) {
    ::unlink(path.c_str()); // a stale record of an ended process
    return false;
  }
  imagePath = Utf8ToUtf16(content.substr(first + 1, second - first - 1));
  if (commandLine)
    *commandLine = Utf8ToUtf16(content.substr(second + 1));
  return true;
}

} // namespace platform::host
