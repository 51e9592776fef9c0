// The subcommands of setup-tool. What every subcommand shares (its signature, usage errors and
// UTF-8 output) is in tools/common/tool_command.h.
#pragma once

#include "tool_command.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace setup_tool {

using tool_common::Args;
using tool_common::Command;
using tool_common::IsHelp;
using tool_common::OptionValue;
using tool_common::PrintLine;
using tool_common::PrintUtf8;
using tool_common::ToolError;
using tool_common::UsageError;

// A file named on the command line: a Windows path (C:\..., \\?\...) or a Linux path, a
// relative one taken from the current folder. Raises UsageError for text that is not UTF-8.
std::u16string FileArgument(const std::string& argument);
// Writes bytes beside out and renames them into place, so that a failed run leaves no half
// file.
void WriteFileAtomically(const std::string& out, const std::string& bytes);

// The setup stub for Windows carries its resources in its resource section, the one for
// Linux in a trailer; ToolError for a file that is neither.
enum class StubKind { WindowsPe, LinuxElf };
StubKind ReadStubKind(const std::filesystem::path& path);
std::string ReadWholeFile(const std::filesystem::path& path);

// Raises ToolError, so that FILE stays as it is, when writing it would lose what `losses`
// describes (the first few of `count` cases; none when count is 0): "FILE: consequence:" and
// the list. With `force` the write goes on after the same list as a warning on stderr.
void RefuseLossyWrite(const std::string& file, std::string_view consequence,
                      const std::vector<std::u16string>& losses, size_t count, bool force);

// The subcommands, each defined in its own cmd_*.cpp.
int CmdCmdline(const Args& args);
int CmdIni(const Args& args);
int CmdXml(const Args& args);
int CmdPack(const Args& args);
int CmdList(const Args& args);
int CmdExtract(const Args& args);
int CmdVerify(const Args& args);
int CmdLng(const Args& args);
int CmdBuild(const Args& args);
int CmdResources(const Args& args);
int CmdZip(const Args& args);
int CmdSkin(const Args& args);
int CmdMarkup(const Args& args);

} // namespace setup_tool
