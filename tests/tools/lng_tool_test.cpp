// setup-tool lng, run as a process.
#include "host_files.h"
#include "tools/run_tool.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

TEST(LngTool, ReportsMissingAndExtraKeysPerFile) {
  TempDir dir;
  WriteHostFile(dir.File("English.lng"),
                "[File]\r\nName=English\r\n[Common]\r\nbNext=Next\r\nbBack=Back\r\n"
                "[PageSetup]\r\nlPath=Folder\r\n");
  // Keys and sections ignore case; the "File" section is the file's own description.
  WriteHostFile(dir.File("German.lng"), "[File]\r\nName=Deutsch\r\nLangId=1031\r\n"
                                        "[common]\r\nBNEXT=Weiter\r\nbOld=Alt\r\n");
  WriteHostFile(dir.File("Russian.lng"), "\xEF\xBB\xBF[Common]\r\nbNext=x\r\nbBack=y\r\n"
                                         "[PageSetup]\r\nlPath=z\r\n");
  WriteHostFile(dir.File("notes.txt"), "[Other]\r\n");

  ToolResult r = RunTool("setup-tool", {"lng", "check", dir.Path()});
  EXPECT_EQ(r.ExitCode, 1) << r.Err;
  EXPECT_EQ(r.Out, "German.lng: missing [Common] bBack\n"
                   "German.lng: missing [PageSetup] lPath\n"
                   "German.lng: extra [common] bOld\n");

  WriteHostFile(dir.File("German.lng"),
                "[Common]\r\nbNext=W\r\nbBack=Z\r\n[PageSetup]\r\nlPath=O\r\n");
  r = RunTool("setup-tool", {"lng", "check", dir.Path()});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
}

TEST(LngTool, Errors) {
  TempDir dir;
  WriteHostFile(dir.File("German.lng"), "[Common]\r\n");
  ToolResult r = RunTool("setup-tool", {"lng", "check", dir.Path()});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_NE(r.Err.find("no English.lng"), std::string::npos) << r.Err;

  r = RunTool("setup-tool", {"lng", "check", dir.File("missing")});
  EXPECT_EQ(r.ExitCode, 2);
  r = RunTool("setup-tool", {"lng", "verify", dir.Path()});
  EXPECT_EQ(r.ExitCode, 2);
}

} // namespace
