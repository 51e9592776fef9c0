#include "machine_fixture.h"
#include "platform/errors.h"
#include "platform/host/machine_log.h"
#include "platform/process.h"
#include "platform/text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

// Prints what the process got: its argv after the role, $SETUP_HOST_CMDLINE, its own command
// line and executable as the platform reports them, one a line; exits with the code given
// as the first argument.
int EchoRole(const std::vector<std::string>& args) {
  for (const auto& arg : args)
    std::printf("arg=%s\n", arg.c_str());
  const char* env = std::getenv("SETUP_HOST_CMDLINE");
  std::printf("env=%s\n", env ? env : "");
  std::printf("own=%s\n", Utf16ToUtf8(GetCommandLine()).c_str());
  std::printf("exe=%s\n", Utf16ToUtf8(GetModuleFileName()).c_str());
  const char* elevated = std::getenv("SETUP_HOST_ELEVATED");
  std::printf("elevated=%s\n", elevated ? elevated : "");
  return args.empty() ? 0 : std::atoi(args[0].c_str());
}

const bool echoRole = RunChildRoleIfAsked("echo", EchoRole);

// Runs a command line with its output captured; returns the output.
std::string RunCaptured(std::u16string_view commandLine, uint32_t& exitCode,
                        const ProcessStartup& base = {}) {
  FileHandle readEnd, writeEnd;
  EXPECT_TRUE(CreatePipe(readEnd, writeEnd));
  ProcessStartup startup = base;
  startup.stdOutput = writeEnd;
  auto process = CreateProcess(commandLine, startup);
  CloseHandle(writeEnd);
  std::string output;
  if (process) {
    char buffer[4096];
    uint32_t read = 0;
    while (platform::ReadFile(readEnd, buffer, sizeof buffer, read) && read > 0)
      output.append(buffer, read);
    WaitForSingleObject(*process, Infinite);
    process->GetExitCode(exitCode);
  }
  CloseHandle(readEnd);
  return output;
}

class Processes : public MachineTest {};

} // namespace

TEST(CommandLineSplit, FollowsTheCRuntimeRules) {
  struct Case {
    const char16_t* line;
    std::vector<std::u16string> argv;
  } cases[] = {
      {u"prog a b", {u"prog", u"a", u"b"}},
      {u"\"C:\\Program Files\\x.exe\" /AUTO=\"C:\\My Dir\\\"",
       {u"C:\\Program Files\\x.exe", u"/AUTO=C:\\My Dir\""}},
      {u"p \"a b\"c  d", {u"p", u"a bc", u"d"}},
      {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},   // 3 backslashes + quote: one backslash, a quote
      {u"p a\\\\\"b c\"", {u"p", u"a\\b c"}}, // 2 backslashes + quote: one, quote groups
      {u"p a\\b", {u"p", u"a\\b"}},
      {u"p \"a\"\"b\"", {u"p", u"a\"b"}},
      {u"p \"\"", {u"p", u""}},
      {u"C:\\dir\\p.exe\t x ", {u"C:\\dir\\p.exe", u"x"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitCommandLine(c.line), c.argv) << Utf16ToUtf8(c.line);
  for (std::u16string arg :
       {u"plain", u"two words", u"quote\"inside", u"trailing\\", u"a\\\" b", u""})
    EXPECT_EQ(SplitCommandLine(u"p " + QuoteArgument(arg)).at(1), arg) << Utf16ToUtf8(arg);
}

TEST(CommandLineSplit, ArgumentsAreJoinedAsAWindowsUserTypesThem) {
  struct Case {
    std::vector<std::u16string> arguments;
    const char16_t* line;
  } cases[] = {
      {{u"KOVA-Setup.exe", u"/AUTO", u"C:\\Sp Ace\\", u"/SILENT"},
       u"KOVA-Setup.exe /AUTO \"C:\\Sp Ace\\\" /SILENT"},
      {{u"p", u"/AUTO=C:\\My Folder\\", u"-PATH=a\tb"},
       u"p /AUTO=\"C:\\My Folder\\\" -PATH=\"a\tb\""},
      // Already quoted by the user, or an "=" that is not a switch's: taken as written, or
      // quoted whole.
      {{u"p", u"/AUTO=\"C:\\x y\\\"", u"a=b c", u"/=x y", u"/A B=c"},
       u"p /AUTO=\"C:\\x y\\\" \"a=b c\" \"/=x y\" \"/A B=c\""},
      {{u"p", u"", u"C:\\dir\\"}, u"p \"\" C:\\dir\\"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JoinTypedArguments(c.arguments), c.line) << Utf16ToUtf8(c.line);
}

TEST_F(Processes, ChildGetsItsArgumentsAndTheExactCommandLine) {
  StandardUser();
  std::u16string line = ChildCommandLine(u"echo 5 \"two words\" a\\\\\\\"b  /PATH=\"C:\\x y\\\"");
  uint32_t code = 0;
  std::string output = RunCaptured(line, code);
  EXPECT_EQ(code, 5u);
  std::string expected = "arg=5\narg=two words\narg=a\\\"b\narg=/PATH=C:\\x y\"\n";
  expected += "env=" + Utf16ToUtf8(line) + "\nown=" + Utf16ToUtf8(line) + "\n";
  EXPECT_EQ(output.substr(0, expected.size()), expected);
  std::u16string exe = std::filesystem::read_symlink("/proc/self/exe").u16string();
  for (auto& c : exe)
    c = c == u'/' ? u'\\' : c;
  EXPECT_NE(output.find("exe=Z:" + Utf16ToUtf8(exe) + "\n"), std::string::npos) << output;
  EXPECT_NE(output.find("elevated=\n"), std::string::npos);

  auto log = LogRecords(platform::host::MachineLogKind::Process);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].at(1), line);
  EXPECT_EQ(log[0].back(), u"user");
}

TEST_F(Processes, UnquotedProgramPathWithBlanksAndElevation) {
  // A program in a folder with a blank, started without quotes, as the integration step
  // starts its helper.
  auto folder = std::filesystem::path(Root()) / "drive_c" / "Program Files" / "KOVA";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file("/proc/self/exe", folder / "Elevator.exe");
  // As the setup writes it: a file without execute bits, which Windows does not know.
  std::filesystem::permissions(folder / "Elevator.exe", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write);
  uint32_t code = 1;
  ProcessStartup elevated;
  elevated.elevated = true;
  std::string output =
      RunCaptured(u"C:\\Program Files\\KOVA\\Elevator --kova-child echo 0 /REG=M1", code, elevated);
  EXPECT_EQ(code, 0u);
  EXPECT_NE(output.find("arg=/REG=M1\n"), std::string::npos) << output;
  EXPECT_NE(output.find("exe=C:\\Program Files\\KOVA\\Elevator.exe\n"), std::string::npos);
  EXPECT_NE(output.find("elevated=1\n"), std::string::npos);
}

TEST_F(Processes, FailuresAreWindowsErrors) {
  EXPECT_FALSE(CreateProcess(u"C:\\missing\\prog.exe /x"));
  EXPECT_EQ(GetLastError(), ErrorFileNotFound);
  EXPECT_FALSE(CreateProcess(u""));
  EXPECT_EQ(GetLastError(), ErrorFileNotFound);
  std::string text = Root() + "/notes.txt";
  std::ofstream(text) << "not a program";
  std::filesystem::permissions(text, std::filesystem::perms::owner_all);
  EXPECT_FALSE(CreateProcess(Utf8ToUtf16(text)));
  EXPECT_EQ(GetLastError(), ErrorBadExeFormat);
  ProcessStartup missingFolder;
  missingFolder.currentDirectory = Utf8ToUtf16(Root() + "/no-such-folder");
  EXPECT_FALSE(CreateProcess(ChildCommandLine(u"echo 0"), missingFolder));
  EXPECT_EQ(GetLastError(), ErrorDirectory);
  std::u16string image;
  EXPECT_FALSE(QueryProcessImageName(0x7FFFFFF0, image));
}
