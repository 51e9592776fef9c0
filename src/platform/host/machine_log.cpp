// The machine's logs: escaped tab-separated records appended under a lock.
#include "platform/host/machine_log.h"

#include "platform/errors.h"
#include "platform/host/errno_map.h"
#include "platform/host/machine.h"
#include "platform/system.h"
#include "platform/text.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace platform::host {
namespace {

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      parts.push_back(line.substr(start));
      return parts;
    }
    parts.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

} // namespace

const char* MachineLogName(MachineLogKind kind) {
  switch (kind) {
  case MachineLogKind::MessageBox:
    return "messagebox";
  case MachineLogKind::Shell:
    return "shell";
  case MachineLogKind::Process:
    return "process";
  case MachineLogKind::Association:
    return "assoc";
  case MachineLogKind::Window:
    return "window";
  }
  return "";
}

bool MachineLogKindFromName(std::string_view name, MachineLogKind& kind) {
  for (auto k : {MachineLogKind::MessageBox, MachineLogKind::Shell, MachineLogKind::Process,
                 MachineLogKind::Association, MachineLogKind::Window}) {
    if (name == MachineLogName(k)) {
      kind = k;
      return true;
    }
  }
  return false;
}

std::string MachineLogPath(MachineLogKind kind) {
  return MachineRoot() + "/" + MachineLogName(kind) + ".log";
}

std::string EscapeLogField(std::u16string_view field) {
  std::string text;
  for (char c : Utf16ToUtf8(field)) {
    switch (c) {
    case '\\':
      text += "\\\\";
      break;
    case '\t':
      text += "\\t";
      break;
    case '\n':
      text += "\\n";
      break;
    case '\r':
      text += "\\r";
      break;
    default:
      text += c;
    }
  }
  return text;
}

bool UnescapeLogField(std::string_view text, std::u16string& field) {
  std::string raw;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      raw += text[i];
      continue;
    }
    if (++i == text.size())
      return false;
    switch (text[i]) {
    case '\\':
      raw += '\\';
      break;
    case 't':
      raw += '\t';
      break;
    case 'n':
      raw += '\n';
      break;
    case 'r':
      raw += '\r';
      break;
    default:
      return false;
    }
  }
  field = Utf8ToUtf16(raw);
  return true;
}

bool AppendMachineLog(MachineLogKind kind, const std::vector<std::u16string>& fields) {
  if (!EnsureMachine())
    return false;
  char time[32];
  std::time_t now = std::time(nullptr);
  std::tm utc;
  gmtime_r(&now, &utc);
  std::strftime(time, sizeof(time), "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string line = std::string(time) + "\t" + std::to_string(::getpid()) + "\t" +
                     (IsUserAnAdmin() ? "elevated" : "user");
  for (const auto& field : fields)
    line.append(1, '\t').append(EscapeLogField(field));
  line += "\n";
  std::string path = MachineLogPath(kind);
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetLastErrorFromErrno(path);
    return false;
  }
  ::flock(fd, LOCK_EX);
  bool ok = true;
  for (size_t done = 0; done < line.size();) {
    ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      SetLastError(WindowsErrorFromErrno(errno));
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return ok;
}

bool ReadMachineLog(MachineLogKind kind, std::vector<MachineLogRecord>& records,
                    std::string& error) {
  records.clear();
  std::string path = MachineLogPath(kind);
  std::ifstream in(path, std::ios::binary);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    auto parts = SplitTabs(line);
    MachineLogRecord record;
    bool ok = parts.size() >= 3 && (parts[2] == "elevated" || parts[2] == "user");
    if (ok) {
      record.time = std::string(parts[0]);
      record.elevated = parts[2] == "elevated";
      try {
        size_t used = 0;
        record.pid = std::stol(std::string(parts[1]), &used);
        ok = used == parts[1].size();
      } catch (const std::exception&) {
        ok = false;
      }
    }
    for (size_t i = 3; ok && i < parts.size(); ++i) {
      std::u16string field;
      ok = UnescapeLogField(parts[i], field);
      record.fields.push_back(std::move(field));
    }
    if (!ok) {
      error = path + ":" + std::to_string(number) + ": not a log record";
      return false;
    }
    records.push_back(std::move(record));
  }
  return true;
}

} // namespace platform::host
