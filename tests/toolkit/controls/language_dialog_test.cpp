// The language chooser: its fixed layout at each PPI, the entries in the order given with the
// tags they report, and that only OK leaves it.
#include "form_fixture.h"
#include "platform/ui/image.h"
#include "toolkit/controls/language_dialog.h"

#include <gtest/gtest.h>

using namespace zut::ui;
using platform::ui::InputDriver;

namespace {

class LanguageDialogTest : public test_support::FormFixture {
protected:
  // A one-image icon of a 16 x 16 32-bit DIB in one colour.
  static std::vector<uint8_t> Icon(uint8_t red) {
    std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
    const uint32_t size = 40 + 16 * 16 * 4 + 16 * 4;
    for (uint32_t v : {size, uint32_t(22)})
      for (int i = 0; i < 4; ++i)
        ico.push_back(uint8_t(v >> (8 * i)));
    const uint8_t header[40] = {40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 32};
    ico.insert(ico.end(), header, header + 40);
    for (int i = 0; i < 256; ++i)
      ico.insert(ico.end(), {0, 0, red, 255});
    ico.resize(ico.size() + 64, 0);
    return ico;
  }
};

TEST_F(LanguageDialogTest, IsAFixedSmallDialogAtEveryPpi) {
  for (int ppi : {96, 144}) {
    SCOPED_TRACE(ppi);
    ppi_ = ppi;
    TZUTCustomLanguageDialog dialog;
    EXPECT_EQ(window_->Caption(), u"Select Language");
    EXPECT_FALSE(window_->CloseEnabled());
    EXPECT_TRUE(window_->Topmost());
    const auto scale = [ppi](int v) { return platform::ui::ScaleByPpi(v, ppi); };
    EXPECT_EQ(window_->ClientSize(), (platform::ui::Size{scale(220), scale(75)}));
    // The list along the top inside 8 all round, OK along the bottom between 60 left and right.
    const Rect list = dialog.cbLanguages->BoundsRect();
    EXPECT_EQ(list.left, scale(8));
    EXPECT_EQ(list.top, scale(8));
    EXPECT_EQ(list.right, scale(212));
    const Rect ok = dialog.bOk->BoundsRect();
    EXPECT_EQ(ok.left, scale(60));
    EXPECT_EQ(ok.right, scale(160));
    EXPECT_EQ(ok.bottom, scale(67));
    EXPECT_LT(list.bottom, ok.top);
  }
}

TEST_F(LanguageDialogTest, ListsTheEntriesAsGivenAndReportsTheSelectedTag) {
  TZUTCustomLanguageDialog dialog;
  dialog.SetLanguages({{u"Deutsch", Icon(200), 2},
                       {u"English", {}, 0},
                       {u"Français", {1, 2, 3}, 7}, // an icon that cannot be read
                       {u"Русский", Icon(100), 1}},
                      1);
  const auto& items = dialog.cbLanguages->Items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, u"Deutsch");
  EXPECT_EQ(items[3].text, u"Русский");
  // Only the readable icons became images, in the entries' order.
  EXPECT_EQ(items[0].imageIndex, 0);
  EXPECT_EQ(items[1].imageIndex, -1);
  EXPECT_EQ(items[2].imageIndex, -1);
  EXPECT_EQ(items[3].imageIndex, 1);
  EXPECT_EQ(dialog.Selection(), 0);

  Sink sink(dialog);
  InputDriver driver(sink);
  ASSERT_TRUE(driver.Choose(u"cbLanguages", u"Русский"));
  EXPECT_EQ(dialog.Selection(), 1);
  ASSERT_TRUE(driver.Choose(u"cbLanguages", u"Français"));
  EXPECT_EQ(dialog.Selection(), 7);

  dialog.SetLanguages({}, 0); // nothing to choose: nothing selected
  EXPECT_EQ(dialog.Selection(), -1);
}

TEST_F(LanguageDialogTest, OnlyOkLeavesIt) {
  TZUTCustomLanguageDialog dialog;
  dialog.SetLanguages({{u"Deutsch", {}, 3}, {u"English", {}, 4}}, 0);
  Sink sink(dialog);
  InputDriver driver(sink);
  driver.Key(u"Escape");
  EXPECT_EQ(dialog.ModalResult(), mrNone);
  EXPECT_FALSE(dialog.OnCloseRequest());
  dialog.Close();
  EXPECT_FALSE(dialog.IsClosed());

  driver.Key(u"Down");
  driver.Key(u"Enter"); // the default button
  EXPECT_EQ(dialog.ModalResult(), mrOk);
  EXPECT_EQ(dialog.Selection(), 4);
}

} // namespace
