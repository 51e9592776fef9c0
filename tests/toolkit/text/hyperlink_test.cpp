#include "platform/text.h"
#include "support/machine_logs.h"
#include "support/temp_machine.h"
#include "toolkit/text/hyperlink.h"

#include <gtest/gtest.h>

namespace {

TEST(Hyperlink, ShellCallForATarget) {
  struct Case {
    std::u16string target;
    bool wine;
    bool folder;
    std::u16string file;
    std::u16string parameters;
  } cases[] = {
      {u"https://k.example/x", false, false, u"https://k.example/x", u""},
      {u"www.k.example", false, false, u"http://www.k.example", u""},
      {u"C:\\Program Files", false, true, u"C:\\Program Files", u""},
      {u"mailto:me@k.example", false, false, u"mailto:me@k.example", u""},
      {u"https://k.example", true, false, u"winebrowser", u"https://k.example"},
      {u"MAILTO:me@k.example", true, false, u"winebrowser", u"MAILTO:me@k.example"},
      {u"www.k.example", true, false, u"http://www.k.example", u""},
  };
  for (const auto& c : cases) {
    const TZUTLinkShellCall call = zut::LinkShellCall(c.target, c.wine, c.folder);
    EXPECT_EQ(call.File, c.file) << platform::Utf16ToUtf8(c.target);
    EXPECT_EQ(call.Parameters, c.parameters) << platform::Utf16ToUtf8(c.target);
  }
}

TEST(Hyperlink, OnlyTargetsOfTheUrlFormOpenOnAClick) {
  TempMachine machine;
  EXPECT_FALSE(zut::ExecuteHyperlink(u"mailto:me@k.example"));
  EXPECT_FALSE(zut::ExecuteHyperlink(u"time:90000"));
  EXPECT_TRUE(zut::ExecuteHyperlink(u"https://k.example/x"));
  const auto records = test_support::MachineLog(platform::host::MachineLogKind::Shell);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].fields.at(0), u"open");
  EXPECT_EQ(records[0].fields.at(1), u"https://k.example/x");
}

} // namespace
