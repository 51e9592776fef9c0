// setup-tool zip, run as a process, with a file that another process holds.
#include "support/child_process.h"
#include "support/temp_machine.h"
#include "tools/run_tool.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

void WriteAll(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Info-ZIP's listing: the names as another reader sees them.
ToolResult ListArchive(const std::string& archive) {
  return RunTool("/usr/bin/unzip", {"-Z1", archive});
}

TEST(ZipCommand, WritesAFolderAndNamesTheFileThatCannotBeRead) {
  TempMachine machine; // the held file's share mode lives in the machine
  const fs::path dir = machine.Outside();
  WriteAll(dir / "in/file2", "two");
  WriteAll(dir / "in/file10", "ten");
  WriteAll(dir / "in/Ordner/Größe.txt", "");
  const std::string archive = (dir / "out.zip").string();

  ToolResult r = RunTool("setup-tool", {"zip", archive, (dir / "in").string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  r = ListArchive(archive);
  EXPECT_EQ(r.Out, "file2\nfile10\nOrdner/Größe.txt\n") << r.Err;

  const std::string held = (dir / "in/file10").string();
  ChildProcess holder("setup-host", {"hold", held, "--share", "read", "--access", "read-write"});
  ASSERT_EQ(holder.ReadLine(), "holding " + held);
  r = RunTool("setup-tool", {"zip", archive, (dir / "in").string()});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Err, "setup-tool zip: " + held +
                       ": System Error.  Code: 32. The process cannot access the file because "
                       "it is being used by another process\n");
  holder.Stop();
  r = ListArchive(archive);
  EXPECT_EQ(r.Out, "file2\n") << r.Err;

  r = RunTool("setup-tool", {"zip", archive, (dir / "missing").string()});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("not a folder"), std::string::npos) << r.Err;
}

} // namespace
