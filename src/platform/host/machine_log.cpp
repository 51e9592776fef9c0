// Host backend: the machine's append-only logs.
#include "platform/host/machine_log.h"

#include "platform/host/machine.h"
#include "platform/host/run_files.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform::host {
namespace {

std::string Escape(std::u16string_view field) {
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

std::u16string Unescape(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    char next = field[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return Utf8ToUtf16(out);
}

} // namespace

std::string MachineLogPath(MachineLog log) {
  const char* name = log == MachineLog::MessageBox ? "messagebox.log"
                     : log == MachineLog::Shell    ? "shell.log"
                     : log == MachineLog::Process  ? "process.log"
                                                   : "assoc.log";
  return MachineRoot() + "/" + name;
}

bool AppendMachineLog(MachineLog log, std::initializer_list<std::u16string_view> fields) {
  std::string line;
  for (auto field : fields)
    line += Escape(field) + "\t";
  line += IsElevatedProcess() ? "elevated\n" : "user\n";
  if (RunFolder("").empty())
    return false; // the machine root cannot be made
  // O_APPEND with one write per record: records of several processes never interleave.
  int fd = ::open(MachineLogPath(log).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  bool written = WriteFully(fd, line.data(), line.size());
  return ::close(fd) == 0 && written;
}

std::vector<std::vector<std::u16string>> ReadMachineLog(MachineLog log) {
  std::vector<std::vector<std::u16string>> records;
  std::string content;
  if (!ReadWholeFile(MachineLogPath(log), content))
    return records;
  size_t start = 0;
  while (start < content.size()) {
    size_t eol = content.find('\n', start);
    if (eol == std::string::npos)
      break;
    std::vector<std::u16string> fields;
    size_t fieldStart = start;
    for (size_t i = start; i <= eol; ++i) {
      if (i == eol || content[i] == '\t') {
        fields.push_back(Unescape(std::string_view(content).substr(fieldStart, i - fieldStart)));
        fieldStart = i + 1;
      }
    }
    records.push_back(std::move(fields));
    start = eol + 1;
  }
  return records;
}

bool IsElevatedProcess() {
  const char* value = std::getenv("SETUP_HOST_ELEVATED");
  return value && std::string_view(value) == "1";
}

} // namespace platform::host
