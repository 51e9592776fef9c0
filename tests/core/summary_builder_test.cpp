#include "core/summary_builder.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct SummaryCase {
  const char* name;
  std::function<void(TSetupSummaryBuilder&)> calls;
  std::u16string expected;
};

} // namespace

TEST(SetupSummaryBuilder, GroupsLinesUnderHeadingsAndDropsEmptyHeadings) {
  const std::vector<SummaryCase> cases = {
      {"nothing", [](TSetupSummaryBuilder&) {}, u""},
      {"unused heading replaced",
       [](TSetupSummaryBuilder& b) {
         b.AddHeading(u"A");
         b.AddHeading(u"B");
         b.AddLine(u"x");
       },
       u"B\r\nx\r\n"},
      {"two groups",
       [](TSetupSummaryBuilder& b) {
         b.AddHeading(u"A");
         b.AddLine(u"x");
         b.AddHeading(u"B");
         b.AddLine(u"y");
       },
       u"A\r\nx\r\n\r\nB\r\ny\r\n"},
      {"lines before the first heading",
       [](TSetupSummaryBuilder& b) {
         b.AddLine(u"  x");
         b.AddHeading(u"A");
         b.AddLine(u"y");
         b.AddLine(u"z");
       },
       u"  x\r\n\r\nA\r\ny\r\nz\r\n"},
      {"trailing heading without lines",
       [](TSetupSummaryBuilder& b) {
         b.AddLine(u"x");
         b.AddHeading(u"A");
       },
       u"x\r\n"},
  };
  for (const SummaryCase& c : cases) {
    TSetupSummaryBuilder builder;
    c.calls(builder);
    EXPECT_EQ(builder.ToString(), c.expected) << c.name;
  }
}
