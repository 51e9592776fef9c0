// The machine's logs: escaped tab-separated records, each appended with one write.
#include "platform/host/machine_log.h"

#include "platform/errors.h"
#include "platform/host/host_config.h"
#include "platform/host/machine.h"
#include "platform/host/run_files.h"
#include "platform/text.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::host {
namespace {

constexpr MachineLogKind Kinds[] = {MachineLogKind::MessageBox, MachineLogKind::Shell,
                                    MachineLogKind::Process, MachineLogKind::Association};

// An administrator's processes run elevated; a standard user's when started through "runas".
bool IsElevated() {
  const char* value = std::getenv("SETUP_HOST_ELEVATED");
  return LoadHostConfig().admin || (value && std::string_view(value) == "1");
}

std::string UtcNow() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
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
  }
  return "";
}

bool MachineLogKindFromName(std::string_view name, MachineLogKind& kind) {
  for (auto k : Kinds) {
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
  std::string out;
  for (char c : Utf16ToUtf8(field)) {
    switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      out += c;
    }
  }
  return out;
}

bool UnescapeLogField(std::string_view text, std::u16string& field) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size())
      return false;
    switch (text[i]) {
    case '\\':
      out += '\\';
      break;
    case 't':
      out += '\t';
      break;
    case 'n':
      out += '\n';
      break;
    case 'r':
      out += '\r';
      break;
    default:
      return false;
    }
  }
  field = Utf8ToUtf16(out);
  return true;
}

bool AppendMachineLog(MachineLogKind kind, const std::vector<std::u16string>& fields) {
  std::string line =
      UtcNow() + "\t" + std::to_string(::getpid()) + "\t" + (IsElevated() ? "elevated" : "user");
  for (const auto& field : fields) {
    line += '\t';
    line += EscapeLogField(field);
  }
  line += "\n";
  if (RunFolder("").empty()) {
    SetLastError(ErrorPathNotFound);
    return false;
  }
  int fd = ::open(MachineLogPath(kind).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetLastError(ErrorAccessDenied);
    return false;
  }
  // One record, one write under the lock: records of several processes never interleave.
  ::flock(fd, LOCK_EX);
  bool written = WriteFully(fd, line.data(), line.size());
  if (::close(fd) != 0 || !written) {
    SetLastError(ErrorDiskFull);
    return false;
  }
  return true;
}

bool ReadMachineLog(MachineLogKind kind, std::vector<MachineLogRecord>& records,
                    std::string& error) {
  records.clear();
  std::string content;
  if (!ReadWholeFile(MachineLogPath(kind), content))
    return true; // no log yet: no records
  size_t start = 0, lineNumber = 0;
  while (start < content.size()) {
    size_t eol = content.find('\n', start);
    std::string_view line(content.data() + start,
                          (eol == std::string::npos ? content.size() : eol) - start);
    ++lineNumber;
    std::vector<std::string_view> parts;
    for (size_t from = 0;;) {
      size_t tab = line.find('\t', from);
      parts.push_back(line.substr(from, tab == std::string_view::npos ? tab : tab - from));
      if (tab == std::string_view::npos)
        break;
      from = tab + 1;
    }
    MachineLogRecord record;
    char* end = nullptr;
    bool ok = parts.size() >= 3 && (parts[2] == "elevated" || parts[2] == "user");
    if (ok) {
      record.time = std::string(parts[0]);
      std::string pid(parts[1]);
      record.pid = std::strtol(pid.c_str(), &end, 10);
      ok = !pid.empty() && *end == 0;
      record.elevated = parts[2] == "elevated";
    }
    for (size_t i = 3; ok && i < parts.size(); ++i) {
      std::u16string field;
      ok = UnescapeLogField(parts[i], field);
      record.fields.push_back(field);
    }
    if (!ok) {
      error = MachineLogPath(kind) + ":" + std::to_string(lineNumber) + ": not a log record";
      return false;
    }
    records.push_back(std::move(record));
    if (eol == std::string::npos)
      break;
    start = eol + 1;
  }
  return true;
}

} // namespace platform::host
