// setup-host window: stands in for a running program's top-level window.
#include "ZUT/Base/strings.h"
#include "command.h"
#include "platform/errors.h"
#include "platform/host/machine_log.h"
#include "platform/host/process_table.h"
#include "platform/messaging.h"
#include "platform/process.h"
#include "platform/text.h"

#include <cstdio>
#include <unistd.h>

namespace setup_host {

int CmdWindow(const Args& args) {
  if (IsHelp(args)) {
    std::printf(
        "usage: setup-host window --class NAME [--exe WINPATH] [--ignore-close N]\n\n"
        "Runs a program's top-level window of class NAME until it accepts a close request.\n"
        "--exe makes WINPATH the image path of its process (what a search for the running\n"
        "program's file sees); --ignore-close lets the first N close requests pass unheeded.\n"
        "Prints 'window CLASS HANDLE' once the window exists, and a line for every close\n"
        "request, which the machine's window log records too.\n");
    return 0;
  }
  std::u16string className, exe;
  int ignoreClose = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size())
      throw UsageError("missing value after " + a);
    std::u16string value = platform::Utf8ToUtf16(args[++i]);
    if (a == "--class")
      className = value;
    else if (a == "--exe")
      exe = value;
    else if (a == "--ignore-close") {
      if (!zut::TryStrToInt(value, ignoreClose) || ignoreClose < 0)
        throw UsageError("--ignore-close needs a count, not '" + args[i] + "'");
    } else
      throw UsageError("unknown option " + a);
  }
  if (className.empty())
    throw UsageError("--class NAME is required");
  if (!exe.empty()) {
    platform::host::ProcessIdentity self;
    if (!platform::host::ReadProcessIdentity(::getpid(), self))
      throw ToolError("cannot read this process's identity");
    platform::host::RecordProcess(self, exe, platform::GetCommandLine());
  }
  int closeRequests = 0;
  platform::WindowHandle window = platform::CreateWindow(
      className, platform::WindowKind::TopLevel,
      [&](platform::WindowHandle self, uint32_t message, platform::WParam wParam,
          platform::LParam lParam) -> platform::LResult {
        if (message == platform::WmClose) {
          ++closeRequests;
          bool ignored = closeRequests <= ignoreClose;
          std::printf("close request %d %s\n", closeRequests, ignored ? "ignored" : "accepted");
          std::fflush(stdout);
          // The machine's record, so that a run can be checked afterwards for which programs
          // it asked to close.
          if (!platform::host::AppendMachineLog(
                  platform::host::MachineLogKind::Window,
                  {className, u"close", ignored ? u"ignored" : u"accepted"}))
            std::fprintf(stderr, "setup-host window: cannot write the window log (error %u)\n",
                         static_cast<unsigned>(platform::GetLastError()));
          if (ignored)
            return 0;
        }
        if (message == platform::WmDestroy)
          platform::PostQuitMessage(0);
        return platform::DefWindowProc(self, message, wParam, lParam);
      });
  if (!window)
    throw ToolError("cannot create the window (error " + std::to_string(platform::GetLastError()) +
                    ")");
  PrintLine(u"window " + className + u" " + zut::IntToStr(static_cast<int64_t>(window)));
  std::fflush(stdout);
  platform::Message message;
  while (platform::GetMessage(message))
    platform::DispatchMessage(message);
  return 0;
}

} // namespace setup_host
