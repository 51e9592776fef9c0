#include "ZUT/Base/shell_actions.h"
#include "ZUT/Base/window_search.h"
#include "platform/machine_fixture.h"
#ifndef _WIN32
#include "platform/host/machine_log.h"
#endif

#include <fstream>

using namespace zut;

namespace {
class ShellActions : public MachineTest {};
} // namespace

TEST_F(ShellActions, LinksNeedAnExistingTargetFileAndReadBack) {
  auto drive = DriveC();
  std::filesystem::create_directories(drive / "KOVA");
  std::ofstream(drive / "KOVA" / "KOVA.exe") << "player";
  EXPECT_TRUE(CreateLink(u"C:\\KOVA.lnk", u"C:\\KOVA\\KOVA.exe"));
  EXPECT_EQ(GetLinkTarget(u"C:\\KOVA.lnk"), u"C:\\KOVA\\KOVA.exe");
  EXPECT_FALSE(CreateLink(u"C:\\Other.lnk", u"C:\\KOVA\\Missing.exe"));
  EXPECT_FALSE(CreateLink(u"C:\\Folder.lnk", u"C:\\KOVA"));
  EXPECT_FALSE(std::filesystem::exists(drive / "Other.lnk"));
  EXPECT_EQ(GetLinkTarget(u"C:\\Other.lnk"), u"");
  EXPECT_EQ(GetLinkTarget(u"C:\\KOVA\\KOVA.exe"), u"") << "not a link";
}

TEST_F(ShellActions, OpenAndAssociationNoticeReachTheShell) {
  DriveC();
  EXPECT_FALSE(ShellOpen(u"C:\\missing.txt", u""));
  NotifyAssocChanged();
#ifndef _WIN32
  // Opening a web page starts the browser; only the emulated machine's log shows where the
  // open went, and only there does no browser start.
  EXPECT_TRUE(ShellOpen(u"https://example.invalid/kova", u""));
  EXPECT_EQ(LogRecords(platform::host::MachineLogKind::Shell).size(), 2u);
  EXPECT_EQ(LogRecords(platform::host::MachineLogKind::Association).size(), 1u);
#endif
  EXPECT_EQ(FindWindowByClass(u"TKOVA2MainW"), 0u);
  platform::WindowHandle window =
      platform::CreateWindow(u"TKOVA2MainW", platform::WindowKind::TopLevel, {});
  EXPECT_EQ(FindWindowByClass(u"TKOVA2MainW"), window);
  platform::DestroyWindow(window);
}
