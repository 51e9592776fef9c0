// The subcommands of setup-host. What every subcommand shares (its signature, usage errors and
// UTF-8 output) is in tools/common/tool_command.h.
#pragma once

#include "tool_command.h"

#include <string>
#include <string_view>

namespace setup_host {

using tool_common::Args;
using tool_common::Command;
using tool_common::IsHelp;
using tool_common::OptionValue;
using tool_common::PrintLine;
using tool_common::PrintUtf8;
using tool_common::ToolError;
using tool_common::UsageError;

// The subcommands, each defined in its own cmd_*.cpp.
int CmdReg(const Args& args);
int CmdReboot(const Args& args);
int CmdInit(const Args& args);
int CmdPath(const Args& args);
int CmdHold(const Args& args);
int CmdLog(const Args& args);
int CmdWindow(const Args& args);
int CmdUi(const Args& args);

} // namespace setup_host
