// Host backend: the machine-wide window table and registered messages, kept as small files
// under the machine's run folder.
#include "platform/host/window_table.h"

#include "platform/messaging.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace platform::host {
namespace {

// Holds an exclusive flock on a file of the run folder while it lives.
class FileLock {
public:
  explicit FileLock(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FileLock() {
    if (fd_ >= 0)
      ::close(fd_); // releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Held() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

private:
  int fd_;
};

bool ParseEntry(const std::string& content, WindowEntry& entry) {
  size_t eol = content.find('\n');
  if (eol == std::string::npos)
    return false;
  int pid = 0, topLevel = 0;
  unsigned long long startTime = 0;
  unsigned threadId = 0;
  if (std::sscanf(content.c_str(), "%d %llu %u %d", &pid, &startTime, &threadId, &topLevel) != 4)
    return false;
  entry.owner.pid = pid;
  entry.owner.startTime = startTime;
  entry.threadId = threadId;
  entry.topLevel = topLevel != 0;
  entry.className = Utf8ToUtf16(content.substr(eol + 1));
  return true;
}

std::string EntryPath(const std::string& folder, uint64_t handle) {
  return folder + "/" + std::to_string(handle);
}

// Reads an entry; a malformed one, or one whose process has ended, is removed.
bool ReadLiveEntry(const std::string& folder, uint64_t handle, WindowEntry& entry) {
  std::string path = EntryPath(folder, handle), content;
  if (!ReadWholeFile(path, content))
    return false;
  if (!ParseEntry(content, entry) || !IsProcessAlive(entry.owner)) {
    ::unlink(path.c_str());
    return false;
  }
  entry.handle = handle;
  entry.entryPath = path;
  return true;
}

bool ParseHandle(const char* name, uint64_t& handle) {
  char* end = nullptr;
  if (*name < '1' || *name > '9')
    return false;
  handle = std::strtoull(name, &end, 10);
  return *end == 0;
}

} // namespace

uint64_t AllocateWindowHandle() {
  std::string folder = RunFolder("windows");
  if (folder.empty())
    return 0;
  FileLock lock(folder + ".next");
  if (!lock.Held())
    return 0;
  char buffer[32] = {};
  ssize_t n = ::pread(lock.Fd(), buffer, sizeof buffer - 1, 0);
  uint64_t last = n > 0 ? std::strtoull(buffer, nullptr, 10) : 0;
  // Handles look like Windows' (small, even numbers below 2^31) so that they survive being
  // passed as 32-bit signed decimals on a command line.
  constexpr uint64_t first = 0x10010, limit = 0x7FFFFFF0;
  uint64_t handle = last;
  for (;;) {
    handle = handle < first || handle + 2 >= limit ? first : handle + 2;
    WindowEntry existing;
    if (!ReadLiveEntry(folder, handle, existing))
      break;
    if (handle == last)
      return 0; // every handle is in use
  }
  std::string text = std::to_string(handle);
  if (::ftruncate(lock.Fd(), 0) != 0 ||
      ::pwrite(lock.Fd(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
    return 0;
  return handle;
}

bool AddWindowEntry(WindowEntry& entry) {
  std::string folder = RunFolder("windows");
  if (folder.empty())
    return false;
  entry.entryPath = EntryPath(folder, entry.handle);
  std::string content = std::to_string(entry.owner.pid) + " " +
                        std::to_string(entry.owner.startTime) + " " +
                        std::to_string(entry.threadId) + " " + (entry.topLevel ? "1" : "0") + "\n" +
                        Utf16ToUtf8(entry.className);
  return WriteFileAtomically(entry.entryPath, content);
}

void RemoveWindowEntry(const WindowEntry& entry) {
  if (!entry.entryPath.empty())
    ::unlink(entry.entryPath.c_str());
}

bool LookupWindowEntry(uint64_t handle, WindowEntry& entry) {
  std::string folder = RunFolder("windows");
  return !folder.empty() && ReadLiveEntry(folder, handle, entry);
}

bool FindTopLevelWindow(std::u16string_view className, WindowEntry& entry) {
  std::string folder = RunFolder("windows");
  DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
  if (!dir)
    return false;
  std::vector<uint64_t> handles;
  while (dirent* d = ::readdir(dir)) {
    uint64_t handle = 0;
    if (ParseHandle(d->d_name, handle))
      handles.push_back(handle);
  }
  ::closedir(dir);
  // The oldest window first, as Windows returns the top of its z-order: a stable choice.
  std::sort(handles.begin(), handles.end());
  bool found = false;
  for (uint64_t handle : handles) {
    WindowEntry candidate;
    // Every entry is checked, so that stale entries are cleaned even after a match.
    if (ReadLiveEntry(folder, handle, candidate) && !found && candidate.topLevel &&
        SameTextIgnoringCase(candidate.className, className)) {
      entry = candidate;
      found = true;
    }
  }
  return found;
}

uint32_t RegisterMachineMessage(std::u16string_view name) {
  if (name.empty())
    return 0;
  std::string folder = RunFolder("");
  if (folder.empty())
    return 0;
  FileLock lock(folder + "messages");
  if (!lock.Held())
    return 0;
  std::string content;
  if (!ReadWholeFile(folder + "messages", content))
    return 0;
  uint32_t index = 0;
  size_t start = 0;
  while (start < content.size()) {
    size_t eol = content.find('\n', start);
    if (eol == std::string::npos)
      break; // a torn last line is overwritten below
    if (SameTextIgnoringCase(Utf8ToUtf16(std::string_view(content).substr(start, eol - start)),
                             name))
      return WmRegisteredFirst + index;
    ++index;
    start = eol + 1;
  }
  if (WmRegisteredFirst + index > 0xFFFF)
    return 0;
  std::string line = Utf16ToUtf8(name);
  for (auto& c : line)
    if (c == '\n' || c == '\r')
      c = ' '; // a name is one line of the file
  if (::ftruncate(lock.Fd(), static_cast<off_t>(start)) != 0 ||
      ::pwrite(lock.Fd(), (line + "\n").data(), line.size() + 1, static_cast<off_t>(start)) !=
          static_cast<ssize_t>(line.size() + 1))
    return 0;
  return WmRegisteredFirst + index;
}

} // namespace platform::host
