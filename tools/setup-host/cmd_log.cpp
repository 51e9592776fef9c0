// setup-host log: prints the machine's logs.
#include "command.h"
#include "platform/host/machine_log.h"

#include <cstdio>
#include <fstream>

namespace setup_host {
namespace {

const char* const usage =
    "usage: setup-host log [messagebox|shell|process|assoc|window]\n\n"
    "Prints the records of one log, or of all five each line preceded by the log's name and a\n"
    "tab. A record is: UTC time, process id, elevated or user, then its fields, separated by\n"
    "tabs; a backslash, tab or line break inside a field is written \\\\, \\t, \\n or \\r.\n";

void PrintLog(platform::host::MachineLogKind kind, bool withName) {
  std::ifstream in(platform::host::MachineLogPath(kind), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (withName)
      std::printf("%s\t", platform::host::MachineLogName(kind));
    std::printf("%s\n", line.c_str());
  }
}

} // namespace

int CmdLog(const Args& args) {
  using platform::host::MachineLogKind;
  if (IsHelp(args)) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (args.size() > 1)
    throw UsageError("expected at most one log name");
  if (args.size() == 1) {
    MachineLogKind kind;
    if (!platform::host::MachineLogKindFromName(args[0], kind))
      throw UsageError("unknown log " + args[0]);
    PrintLog(kind, false);
    return 0;
  }
  for (auto kind : {MachineLogKind::MessageBox, MachineLogKind::Shell, MachineLogKind::Process,
                    MachineLogKind::Association, MachineLogKind::Window})
    PrintLog(kind, true);
  return 0;
}

} // namespace setup_host
