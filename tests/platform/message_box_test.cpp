#include "machine_fixture.h"
#include "platform/errors.h"
#include "platform/host/machine_log.h"
#include "platform/message_box.h"

using namespace platform;

namespace {

// Answers one Abort/Retry/Ignore box and exits with the button's id.
int AskRole(const std::vector<std::string>&) {
  return MessageBox(0, u"Locked", u"Setup", MbAbortRetryIgnore | MbIconWarning | MbDefButton2);
}

const bool askRole = RunChildRoleIfAsked("ask", AskRole);

class MessageBoxes : public MachineTest {
protected:
  void TearDown() override {
    ::unsetenv("SETUP_HOST_ANSWERS");
    MachineTest::TearDown();
  }
};

} // namespace

TEST_F(MessageBoxes, DefaultButtonAnswersWithoutAScript) {
  struct Case {
    uint32_t type;
    int answer;
    const char16_t* buttons;
    const char16_t* icon;
  } cases[] = {
      {MbOk | MbIconError, IdOk, u"OK", u"Error"},
      {MbAbortRetryIgnore | MbIconWarning | MbDefButton2, IdRetry, u"Abort,Retry,Ignore",
       u"Warning"},
      {MbYesNoCancel | MbIconQuestion | MbDefButton3, IdCancel, u"Yes,No,Cancel", u"Question"},
      {MbYesNo | MbDefButton3, IdYes, u"Yes,No", u"None"}, // no third button: the first
      {MbRetryCancel | MbIconInformation, IdRetry, u"Retry,Cancel", u"Information"},
      {MbOkCancel | MbDefButton2, IdCancel, u"OK,Cancel", u"None"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageBox(0, u"text\tline\r\nnext", u"Setup", c.type), c.answer);
  auto log = LogRecords(platform::host::MachineLogKind::MessageBox);
  ASSERT_EQ(log.size(), std::size(cases));
  EXPECT_EQ(log[0][0], u"Setup");
  EXPECT_EQ(log[0][1], u"text\tline\r\nnext") << "fields survive tabs and line breaks";
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i][2], cases[i].buttons);
    EXPECT_EQ(log[i][3], cases[i].icon);
  }
}

TEST_F(MessageBoxes, ScriptedAnswersAreConsumedInOrderAcrossProcesses) {
  ::setenv("SETUP_HOST_ANSWERS", "retry, Retry,Ignore,Yes", 1);
  EXPECT_EQ(MessageBox(0, u"Locked", u"Setup", MbAbortRetryIgnore), IdRetry);
  auto child = CreateProcess(ChildCommandLine(u"ask"));
  ASSERT_TRUE(child);
  ASSERT_EQ(WaitForSingleObject(*child, 10000), WaitObject0);
  uint32_t code = 0;
  child->GetExitCode(code);
  EXPECT_EQ(code, static_cast<uint32_t>(IdRetry)) << "the child took the second answer";
  EXPECT_EQ(MessageBox(0, u"Locked", u"Setup", MbAbortRetryIgnore), IdIgnore);
  // "Yes" is no button of an OK box: a script error, reported rather than guessed around.
  EXPECT_EQ(MessageBox(0, u"Done", u"Setup", MbOk), 0);
  EXPECT_EQ(GetLastError(), ErrorInvalidParameter);
  // The list is used up: the default button again.
  EXPECT_EQ(MessageBox(0, u"Done", u"Setup", MbOkCancel), IdOk);
  auto log = LogRecords(platform::host::MachineLogKind::MessageBox);
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[3][4], u"invalid answer Yes");
  EXPECT_EQ(log[4][4], u"OK");
}

// No one answers the emulated machine: a box asked again and again without a script must end
// a retry loop instead of spinning it forever, and only the same box in a row counts.
TEST_F(MessageBoxes, TheSameUnansweredBoxAskedTwentyTimesInARowGetsItsCancellingButton) {
  struct Case {
    uint32_t type;
    int repeated; // the default button's answer up to the limit
    int cancelling;
  } cases[] = {
      {MbAbortRetryIgnore | MbDefButton2, IdRetry, IdAbort},
      {MbRetryCancel, IdRetry, IdCancel},
      {MbYesNo, IdYes, IdNo},
      {MbOk, IdOk, IdOk},
  };
  for (const auto& c : cases) {
    for (int i = 1; i < 20; ++i)
      ASSERT_EQ(MessageBox(0, u"Locked", u"Setup", c.type), c.repeated) << i;
    EXPECT_EQ(MessageBox(0, u"Locked", u"Setup", c.type), c.cancelling);
    EXPECT_EQ(MessageBox(0, u"Locked", u"Setup", c.type), c.cancelling) << "and it stays so";
  }
  auto log = LogRecords(platform::host::MachineLogKind::MessageBox);
  ASSERT_EQ(log.size(), 4u * 21u);
  // The record of the box that was given up on carries one field more, saying so.
  ASSERT_EQ(log[19].size(), log[18].size() + 1);
  EXPECT_EQ(log[18][4], u"Retry");
  EXPECT_EQ(log[19][4], u"Abort");
  EXPECT_EQ(log[19][5], u"unanswered 20 times in a row: answered with the cancelling button");

  // Another box between two, or a scripted answer, starts the count again.
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(MessageBox(0, i % 2 ? u"A" : u"B", u"Setup", MbRetryCancel), IdRetry) << i;
  for (int i = 0; i < 19; ++i)
    MessageBox(0, u"Locked", u"Setup", MbRetryCancel);
  ::setenv("SETUP_HOST_ANSWERS", "Retry", 1);
  EXPECT_EQ(MessageBox(0, u"Locked", u"Setup", MbRetryCancel), IdRetry);
  EXPECT_EQ(MessageBox(0, u"Locked", u"Setup", MbRetryCancel), IdRetry);
}
