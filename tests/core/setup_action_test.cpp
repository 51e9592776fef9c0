#include "core/setup_action.h"
#include "core/setup_errors.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class TProgressAction : public TSetupAction {
public:
  explicit TProgressAction(std::vector<int32_t> steps = {}, bool fail = false)
      : steps_(std::move(steps)), fail_(fail) {}
  void Execute() override {
    for (int32_t step : steps_)
      SetProgress(step);
    if (fail_)
      throw EInstallerInstallError(u"failed");
  }

private:
  std::vector<int32_t> steps_;
  bool fail_;
};

} // namespace

TEST(SetupAction, RunEndsAtHundredAndReportsOnlyChanges) {
  TProgressAction action({10, 10, 40, 40});
  std::vector<int32_t> reported;
  action.OnProgress = [&](TSetupAction& sender) { reported.push_back(sender.Progress()); };
  action.Run();
  EXPECT_EQ(reported, (std::vector<int32_t>{10, 40, 100}));
  EXPECT_EQ(action.Progress(), 100);
}

TEST(SetupAction, FailingExecuteSkipsTheFinalHundred) {
  TProgressAction action({30}, true);
  EXPECT_THROW(action.Run(), EInstallerInstallError);
  EXPECT_EQ(action.Progress(), 30);
}

TEST(SetupActionList, AverageProgressIsTheTruncatedMean) {
  struct Case {
    std::vector<int32_t> percents;
    int32_t average;
  };
  const std::vector<Case> cases = {{{}, 0}, {{100, 50, 0}, 50}, {{100, 100, 99}, 99}, {{1, 0}, 0}};
  for (const Case& c : cases) {
    TSetupActionList list;
    for (int32_t percent : c.percents) {
      auto action = std::make_unique<TProgressAction>();
      action->SetProgress(percent);
      list.Add(std::move(action));
    }
    EXPECT_EQ(list.AverageProgress(), c.average) << ::testing::PrintToString(c.percents);
  }
}
