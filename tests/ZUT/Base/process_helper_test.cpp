#include "ZUT/Base/process_helper.h"
#include "platform/machine_fixture.h"

#include <cstdio>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Writes a lot to standard output (more than a pipe buffer holds) and a line to standard
// error, unless told to be quiet, then exits with the code given.
int ChatterRole(const std::vector<std::string>& args) {
  if (args.size() > 1 && args[1] == "quiet")
    return 0;
#ifdef _WIN32
  // The lines as written, without the text mode's carriage returns.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  for (int i = 0; i < 20000; ++i)
    std::printf("line %05d\n", i);
  std::fprintf(stderr, "warning\n");
  return std::atoi(args.at(0).c_str());
}

const bool chatterRole = RunChildRoleIfAsked("chatter", ChatterRole);

class ProcessHelper : public MachineTest {};

} // namespace

TEST_F(ProcessHelper, WaitsAndCapturesBothStreamsAndTheExitCode) {
  TMemoryStream output, error;
  uint32_t code = 0;
  ASSERT_TRUE(TProcessHelper::Execute(ChildCommandLine(u"chatter 3"), TProcessHelper::pfWait, &code,
                                      nullptr, &output, &error));
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(output.Size(), 20000 * 11);
  EXPECT_EQ(std::string(output.View().substr(0, 11)), "line 00000\n");
  EXPECT_EQ(std::string(error.View()), "warning\n");
}

TEST_F(ProcessHelper, WithoutWaitTheProcessGoesToTheCaller) {
  std::unique_ptr<platform::Process> process;
  ASSERT_TRUE(TProcessHelper::Execute(ChildCommandLine(u"chatter 0 quiet"),
                                      TProcessHelper::pfShowWindow, nullptr, &process));
  ASSERT_TRUE(process);
  EXPECT_EQ(platform::WaitForSingleObject(*process, 20000), platform::WaitObject0);
  EXPECT_FALSE(TProcessHelper::Execute(u"C:\\no\\such\\program.exe", TProcessHelper::pfWait));
}
