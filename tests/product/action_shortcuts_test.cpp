// Shortcuts of the script: which locations and entries get a link on which system, links that
// already exist, progress and the summary.
#include "ZUT/Base/file_system.h"
#include "ZUT/Base/shell_actions.h"
#include "core/summary_builder.h"
#include "platform/text.h"
#include "product/action_shortcuts.h"
#include "product/action_test_fixture.h"

#include <filesystem>
#include <fstream>
#include <optional>

using namespace product_test;
namespace fs = std::filesystem;

namespace {

const std::u16string Desktop = u"C:\\Users\\Public\\Desktop\\";
const std::u16string StartMenu = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\";

const char* const Shortcuts = R"(
  <File name="$DESKTOP\$NAME.lnk">$DEST\Demo.exe</File>
  <File name="$STARTMENU\$NAME\$NAME.lnk">$DEST\Demo.exe</File>
  <File name="$STARTMENU\$NAME\Readme.lnk">$DEST\Readme.txt</File>
  <File name="$DESKTOP\Missing.lnk">$DEST\Missing.exe</File>
  <File name="$DEST\Here.lnk">$DEST\Demo.exe</File>
  <File name="$desktop\Lower.lnk">$DEST\Demo.exe</File>)";

// Every link the entries above could leave behind.
const std::vector<std::u16string> AllLinks = {
    Desktop + u"Demo.lnk",    StartMenu + u"Demo\\Demo.lnk", StartMenu + u"Demo\\Readme.lnk",
    Desktop + u"Missing.lnk", u"C:\\Dest\\Here.lnk",         Desktop + u"Lower.lnk",
    u"$desktop\\Lower.lnk"};

using Choice = std::optional<bool>;

class ShortcutsTest : public ProductActionTest {
protected:
  void SetUp() override {
    ProductActionTest::SetUp();
    fs::create_directories(OnDriveC("Dest"));
    std::ofstream(OnDriveC("Dest/Demo.exe")) << "program";
    std::ofstream(OnDriveC("Dest/Other.exe")) << "another program";
    std::ofstream(OnDriveC("Dest/Readme.txt")) << "text";
  }
  // The shared folders outlive the test on Windows: its links go.
  void TearDown() override {
    for (const std::u16string& link : AllLinks)
      zut::FileDelete(link);
    zut::DirectoryDelete(StartMenu + u"Demo", false);
    ProductActionTest::TearDown();
  }

  TSetup& CreateWith(bool portable, Choice desktop, Choice startMenu) {
    TSetup& s = CreateSetup(u"/AUTO=C:\\Dest", Script(Shortcuts));
    s.SetFlag(sfPortable, portable);
    if (desktop)
      s.Settings().WriteBool(u"Integration", u"ShortcutDesktop", *desktop);
    if (startMenu)
      s.Settings().WriteBool(u"Integration", u"ShortcutStartMenu", *startMenu);
    return s;
  }
  static std::vector<std::u16string> ExistingLinks() {
    std::vector<std::u16string> links;
    for (const std::u16string& link : AllLinks) {
      if (zut::FileExists(link))
        links.push_back(link);
    }
    return links;
  }
};

} // namespace

TEST_F(ShortcutsTest, CreatesTheEntriesOfTheChosenLocationsThatFitTheSystem) {
  struct Case {
    int windows;
    bool portable;
    Choice desktop, startMenu;
    std::vector<std::u16string> links;
  };
  const std::vector<Case> cases = {
      {10, false, {}, {}, {Desktop + u"Demo.lnk", StartMenu + u"Demo\\Demo.lnk"}},
      // Before Windows 8, documents get shortcuts as well.
      {7,
       false,
       {},
       {},
       {Desktop + u"Demo.lnk", StartMenu + u"Demo\\Demo.lnk", StartMenu + u"Demo\\Readme.lnk"}},
      {10, true, {}, {}, {}},
      {10, true, true, {}, {Desktop + u"Demo.lnk"}},
      {8, false, false, true, {StartMenu + u"Demo\\Demo.lnk"}},
      {10, false, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << (&c - cases.data()));
    if (!PlayWindows(c.windows))
      continue;
    CreateWith(c.portable, c.desktop, c.startMenu);
    TSetupActionShortcuts().Run();
    EXPECT_EQ(ExistingLinks(), c.links);
    for (const std::u16string& link : c.links) {
      const std::u16string target =
          zut::EndsText(u"Readme.lnk", link) ? u"C:\\Dest\\Readme.txt" : u"C:\\Dest\\Demo.exe";
      EXPECT_EQ(zut::GetLinkTarget(link), target);
      zut::FileDelete(link);
    }
  }
  // A variable in lower case is not replaced: such an entry must not put a link or folder
  // into whatever folder the setup runs in.
  EXPECT_FALSE(fs::exists("$desktop"));
}

TEST_F(ShortcutsTest, ALinkToTheSameTargetIsKeptOneToAnotherIsReplaced) {
  fs::create_directories(OnDriveC("Users/Public/Desktop"));
  fs::create_directories(OnDriveC("ProgramData/Microsoft/Windows/Start Menu/Programs/Demo"));
  ASSERT_TRUE(zut::CreateLink(Desktop + u"Demo.lnk", u"C:\\Dest\\Demo.exe"));
  ASSERT_TRUE(zut::CreateLink(StartMenu + u"Demo\\Demo.lnk", u"C:\\Dest\\Other.exe"));
  const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  const std::string kept = OnDriveC("Users/Public/Desktop/Demo.lnk");
  fs::last_write_time(kept, old);
  // As read back: under Wine the time read differs from the one set by some seconds.
  const fs::file_time_type before = fs::last_write_time(kept);

  CreateWith(false, {}, {});
  TSetupActionShortcuts().Run();
  EXPECT_EQ(fs::last_write_time(kept), before);
  EXPECT_EQ(zut::GetLinkTarget(StartMenu + u"Demo\\Demo.lnk"), u"C:\\Dest\\Demo.exe");
}

TEST_F(ShortcutsTest, StatusAndRoundedProgressAlsoWhenEveryEntryIsSkipped) {
  CreateWith(false, false, false);
  auto recorder = std::make_shared<StatusRecorder>();
  setup->AddListener(recorder);
  TSetupActionShortcuts action;
  std::vector<int32_t> progress;
  action.OnProgress = [&](TSetupAction& sender) { progress.push_back(sender.Progress()); };
  action.Run();
  EXPECT_EQ(recorder->Texts, std::vector<std::u16string>{u"Creating shortcuts"});
  EXPECT_EQ(progress, (std::vector<int32_t>{17, 33, 50, 67, 83, 100}));
  EXPECT_TRUE(ExistingLinks().empty());
}

TEST_F(ShortcutsTest, SummaryListsTheChosenLocations) {
  struct Case {
    bool portable;
    Choice desktop, startMenu;
    std::u16string summary;
  };
  const std::vector<Case> cases = {
      {false, {}, {}, u"Shortcuts\r\nOn the desktop\r\nIn the Start menu\r\n"},
      {true, {}, true, u"Shortcuts\r\nIn the Start menu\r\n"},
      {false, false, false, u""},
  };
  for (const Case& c : cases) {
    CreateWith(c.portable, c.desktop, c.startMenu);
    TSetupSummaryBuilder builder;
    TSetupActionShortcuts().BuildSummary(builder);
    EXPECT_EQ(builder.ToString(), c.summary);
  }
}
