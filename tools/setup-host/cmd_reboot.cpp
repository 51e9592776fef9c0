// setup-host reboot: what a restart of the machine does to files: the renames and deletions
// scheduled for it are carried out in order, and the list is cleared.
#include "command.h"
#include "platform/errors.h"
#include "platform/host/reboot.h"
#include "platform/host/registry_store.h"
#include "platform/text.h"

#include <cstdio>

namespace setup_host {

int CmdReboot(const Args& args) {
  if (IsHelp(args)) {
    std::fputs("usage: setup-host reboot\n\n"
               "Carries out the pending renames and deletions (PendingFileRenameOperations)\n"
               "in the order they were scheduled and clears the list, as a restart of Windows\n"
               "does. Prints one line per operation; one that fails is reported on stderr and\n"
               "the others still run. Exit code 1 when an operation failed.\n",
               stdout);
    return 0;
  }
  if (!args.empty())
    throw UsageError("reboot takes no arguments");
  std::vector<platform::host::PendingOutcome> outcomes;
  if (!platform::host::PerformPendingOperations(outcomes)) {
    uint32_t rc = platform::GetLastError();
    if (rc == platform::ErrorRegistryCorrupt) {
      std::fprintf(stderr, "%s\n", platform::host::LastRegistryCorruption().c_str());
      return 2;
    }
    throw ToolError("the pending operations cannot be read: " +
                    platform::Utf16ToUtf8(platform::SysErrorMessage(rc)));
  }
  int exitCode = 0;
  for (const auto& outcome : outcomes) {
    const auto& op = outcome.operation;
    std::u16string line =
        op.to.empty() ? u"delete " + op.from : u"move " + op.from + u" -> " + op.to;
    if (outcome.error == platform::ErrorSuccess) {
      PrintLine(line);
      continue;
    }
    std::u16string message = platform::SysErrorMessage(outcome.error);
    while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r'))
      message.pop_back();
    std::fflush(stdout);
    std::fprintf(stderr, "%s: failed: %s\n", platform::Utf16ToUtf8(line).c_str(),
                 platform::Utf16ToUtf8(message).c_str());
    exitCode = 1;
  }
  return exitCode;
}

} // namespace setup_host
