// `setup-host ui` against the test form in another process, and the form's window in this one.
#include "platform/messaging.h"
#include "platform/ui/image.h"
#include "support/child_process.h"
#include "support/temp_machine.h"
#include "test_form.h"
#include "tools/run_tool.h"

#include <chrono>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iterator>

using namespace platform::ui;

namespace {

ToolResult Ui(std::vector<std::string> args) {
  args.insert(args.begin(), "ui");
  ToolOptions options;
  options.Timeout = std::chrono::seconds(40);
  return RunTool("setup-host", args, options);
}

Image LoadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
  Image image;
  EXPECT_TRUE(DecodePng(data, image)) << path;
  return image;
}

class SetupHostUi : public ::testing::Test {
protected:
  void Open(std::vector<std::string> args = {}) {
    form_ = std::make_unique<ChildProcess>("ui-test-window", args);
    ASSERT_EQ(form_->ReadLine().rfind("ready ", 0), 0u);
  }
  // The form's next event line.
  std::string Event() { return form_->ReadLine(); }

  TempMachine machine_;
  std::unique_ptr<ChildProcess> form_;
};

TEST_F(SetupHostUi, ListsDumpsAndDrivesTheFormAsAUser) {
  Open();
  ToolResult list = Ui({"list"});
  ASSERT_EQ(list.ExitCode, 0) << list.Err;
  EXPECT_EQ(list.Out,
            std::to_string(platform::FindWindow(u"TTestForm")) + "\tTTestForm\tTest form — Тест\n");

  ToolResult dump = Ui({"dump", "--window", "ttestform"});
  ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
  EXPECT_EQ(dump.Out, "OkButton\tTestButton\tvisible\tenabled\t-\t-\t\"OK\"\n"
                      "AgreeCheck\tTestCheckBox\tvisible\tenabled\tunchecked\t-\t\"I agree\"\n"
                      "NameEdit\tTestEdit\tvisible\tenabled\t-\t-\t\"\"\n"
                      "LanguageList\tTestList\tvisible\tenabled\t-\t-\t\"\"\n"
                      "TestLabel#1\tTestLabel\tvisible\tenabled\t-\t-\t\"Привет, мир\"\n"
                      "Hidden\tTestButton\thidden\tenabled\t-\t-\t\"Hidden\"\n"
                      "LicenceViewer\tTestViewer\tvisible\tenabled\t-\t-\t"
                      "\"The licence agreement of the KOVA player\"\n");

  EXPECT_EQ(Ui({"click", "AgreeCheck"}).ExitCode, 0);
  EXPECT_EQ(Event(), "click AgreeCheck");
  // The reply comes once the input is handled: the next request sees its effect.
  EXPECT_NE(Ui({"dump"}).Out.find("AgreeCheck\tTestCheckBox\tvisible\tenabled\tchecked\tfocused"),
            std::string::npos);
  EXPECT_EQ(Ui({"key", "Space"}).ExitCode, 0);
  EXPECT_EQ(Event(), "click AgreeCheck");

  // Typing replaces the text with the user's change events, one per character.
  ASSERT_EQ(Ui({"type", "NameEdit", "old"}).ExitCode, 0);
  for (const char* e : {"change o", "change ol", "change old"})
    EXPECT_EQ(Event(), e);
  ASSERT_EQ(Ui({"type", "NameEdit", "Ян"}).ExitCode, 0);
  EXPECT_EQ(Event(), "change Я");
  EXPECT_EQ(Event(), "change Ян");
  EXPECT_NE(Ui({"dump"}).Out.find("NameEdit\tTestEdit\tvisible\tenabled\t-\tfocused\t\"Ян\""),
            std::string::npos);
  // Keys the edit does not take reach the form.
  EXPECT_EQ(Ui({"key", "Alt+X"}).ExitCode, 0);
  EXPECT_EQ(Event(), "alt X");
  EXPECT_EQ(Ui({"key", "Escape"}).ExitCode, 0);
  EXPECT_EQ(Event(), "escape");

  // choose focuses the list with a click, then moves with Home and Down.
  ASSERT_EQ(Ui({"choose", "LanguageList", "Русский"}).ExitCode, 0);
  for (const char* e : {"click LanguageList", "select English", "select Deutsch", "select Русский"})
    EXPECT_EQ(Event(), e);

  // The viewer's text is one link: a click on it is a link click; Tab goes back to the form.
  ASSERT_EQ(Ui({"click", "LicenceViewer"}).ExitCode, 0);
  EXPECT_EQ(Event(), "link https://kova.test/licence");
  ASSERT_EQ(Ui({"key", "Tab"}).ExitCode, 0);
  EXPECT_NE(Ui({"dump"}).Out.find("OkButton\tTestButton\tvisible\tenabled\t-\tfocused"),
            std::string::npos);

  EXPECT_EQ(Ui({"wait", "--control", "OkButton", "--timeout", "5"}).ExitCode, 0);
  EXPECT_EQ(Ui({"wait", "--window", "TTestForm"}).ExitCode, 0);
}

TEST_F(SetupHostUi, WhatIsNotThereIsAClearErrorAndNothingWaitsForever) {
  Open();
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  std::vector<Case> cases = {
      {{"click", "Nope"}, 1, "No control named \"Nope\""},
      {{"click", "Hidden"}, 1, "The control \"Hidden\" is hidden"},
      {{"choose", "LanguageList", "Français"}, 1, "has no item \"Français\""},
      {{"dump", "--window", "TOther"}, 1, "no window of class TOther is open"},
      {{"wait", "--control", "Nope", "--timeout", "0.3"}, 1, "timed out"},
      {{"wait", "--window", "TOther", "--timeout", "0.3"}, 1, "timed out"},
      {{"key", "Hyper+Q"}, 1, "Unknown key \"Hyper+Q\""},
      {{"screenshot"}, 2, "-o FILE.png"},
  };
  for (const auto& c : cases) {
    ToolResult r = Ui(c.args);
    EXPECT_EQ(r.ExitCode, c.exitCode) << c.args[0] << " " << c.args[1];
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
  }
  form_->Stop();
  EXPECT_EQ(Ui({"dump"}).ExitCode, 1);
}

TEST_F(SetupHostUi, WaitReturnsOnceTheWindowAndControlAreThere) {
  auto waiting = std::async(std::launch::async, [] {
    return Ui({"wait", "--window", "TTestForm", "--control", "LicenceViewer", "--timeout", "20"});
  });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  Open();
  ToolResult r = waiting.get();
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
}

TEST_F(SetupHostUi, ScreenshotShowsTheClientAreaWithTheNativeEdit) {
  Open();
  ASSERT_EQ(Ui({"type", "NameEdit", "WWWW"}).ExitCode, 0);
  std::string path = machine_.Outside() + "/shot.png";
  ToolResult r = Ui({"screenshot", "-o", path});
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  Image shot = LoadPng(path);
  ASSERT_EQ(shot.Dimensions(), (Size{320, 240}));
  EXPECT_EQ(shot.ColorAt(5, 5), test_ui::LightBackground);
  EXPECT_EQ(shot.ColorAt(100, 30), test_ui::ButtonColor);
  // The edit paints its white field and dark text over the form.
  EXPECT_EQ(shot.ColorAt(200, 100), MakeColor(255, 255, 255));
  int dark = 0;
  for (int y = 90; y < 114; ++y)
    for (int x = 20; x < 80; ++x)
      dark += RedOf(shot.ColorAt(x, y)) < 100;
  EXPECT_GT(dark, 30);
}

TEST_F(SetupHostUi, CloseAsksTheFormWhichMayRefuse) {
  Open({"--refuse-close"});
  ASSERT_EQ(Ui({"close"}).ExitCode, 0);
  EXPECT_EQ(Event(), "close refused");
  EXPECT_EQ(Ui({"list"}).Out.empty(), false);
  // Alt+F4 is the same request.
  ASSERT_EQ(Ui({"key", "Alt+F4"}).ExitCode, 0);
  EXPECT_EQ(Event(), "close refused");
  form_ = std::make_unique<ChildProcess>("ui-test-window", std::vector<std::string>{"TSecond"});
  ASSERT_EQ(form_->ReadLine().rfind("ready ", 0), 0u);
  ToolResult second = Ui({"close", "--window", "TSecond"});
  ASSERT_EQ(second.ExitCode, 0) << second.Err;
  EXPECT_EQ(Event(), "close accepted");
  EXPECT_EQ(Event(), "destroyed");
  EXPECT_EQ(form_->Wait(), 0);
  EXPECT_EQ(Ui({"wait", "--window", "TSecond", "--timeout", "0"}).ExitCode, 1);
}

TEST_F(SetupHostUi, InputThatOpensAModalLoopIsAnsweredWhileTheLoopRuns) {
  Open({"--modal-ok"});
  ToolResult click = Ui({"click", "OkButton"});
  ASSERT_EQ(click.ExitCode, 0) << click.Err;
  EXPECT_EQ(Event(), "click OkButton");
  EXPECT_EQ(Event(), "modal open");
  // The window still answers while the loop runs, and input reaches it.
  EXPECT_EQ(Ui({"dump"}).ExitCode, 0);
  ASSERT_EQ(Ui({"key", "Escape"}).ExitCode, 0);
  EXPECT_EQ(Event(), "escape");
  EXPECT_EQ(Event(), "modal closed");
}

TEST_F(SetupHostUi, ADisabledCloseBoxRefusesTheCloseBoxAndAltF4) {
  Open({"--close-disabled"});
  ToolResult close = Ui({"close"});
  EXPECT_EQ(close.ExitCode, 1);
  EXPECT_NE(close.Err.find("the close box of the window is disabled"), std::string::npos);
  ASSERT_EQ(Ui({"key", "Alt+F4"}).ExitCode, 0);
  ASSERT_EQ(Ui({"click", "OkButton"}).ExitCode, 0);
  EXPECT_EQ(Event(), "click OkButton"); // nothing about closing came before
}

TEST_F(SetupHostUi, OpenWindowsFollowTheMachinesPpiAndTheme) {
  Open();
  ToolResult init = RunTool("setup-host", {"init", "--dpi", "144", "--dark"});
  ASSERT_EQ(init.ExitCode, 0) << init.Err;
  EXPECT_EQ(Event(), "dpi 144 480x360"); // resized to keep its size at 96 PPI
  EXPECT_EQ(Event(), "theme dark");
  std::string path = machine_.Outside() + "/dark.png";
  ASSERT_EQ(Ui({"screenshot", "-o", path}).ExitCode, 0);
  Image shot = LoadPng(path);
  EXPECT_EQ(shot.Dimensions(), (Size{480, 360}));
  EXPECT_EQ(shot.ColorAt(5, 5), test_ui::DarkBackground);
  EXPECT_EQ(shot.ColorAt(150, 45), test_ui::ButtonColor); // (100, 30) at 144 PPI

  ASSERT_EQ(RunTool("setup-host", {"init"}).ExitCode, 0);
  EXPECT_EQ(Event(), "dpi 96 320x240");
  EXPECT_EQ(Event(), "theme light");
}

// The window in this process: timers come through the message loop, and the machine's PPI is
// where a new window starts.
TEST(HostWindow, TimersArriveThroughTheMessageLoopUntilKilled) {
  platform::host::HostConfig config;
  config.dpi = 120;
  TempMachine machine(true, config);
  EXPECT_EQ(GetSystemPpi(), 120);
  std::vector<std::string> events;
  test_ui::TestForm form([&](const std::string& e) { events.push_back(e); });
  form.SetQuitOnDestroy(false);
  ASSERT_TRUE(form.Open(u"TTimerForm"));
  Window& window = form.GetWindow();
  EXPECT_EQ(window.Ppi(), 120);
  EXPECT_EQ(window.ClientSize(), (Size{400, 300}));
  EXPECT_EQ(platform::FindWindow(u"TTimerForm"), window.Handle());

  window.SetTimer(7, 10);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  platform::Message message;
  auto timers = [&] { return std::count(events.begin(), events.end(), "timer 7"); };
  while (timers() < 3 && std::chrono::steady_clock::now() < deadline) {
    platform::Event never(true);
    platform::MsgWaitForObjects(std::vector<platform::Waitable*>{&never}, 20);
    while (platform::PeekMessage(message))
      platform::DispatchMessage(message);
  }
  EXPECT_GE(timers(), 3);
  window.KillTimer(7);
  // What was posted before the kill is not delivered after it.
  auto counted = timers();
  for (int i = 0; i < 5; ++i) {
    platform::Event never(true);
    platform::MsgWaitForObjects(std::vector<platform::Waitable*>{&never}, 20);
    while (platform::PeekMessage(message))
      platform::DispatchMessage(message);
  }
  EXPECT_EQ(timers(), counted);
  window.Destroy();
  EXPECT_EQ(events.back(), "destroyed");
  EXPECT_EQ(platform::FindWindow(u"TTimerForm"), 0u);
}

} // namespace
