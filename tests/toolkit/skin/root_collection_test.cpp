// The root collection on the emulated machine, whose host.ini says which Windows it is.
#include "support/temp_machine.h"
#include "toolkit/skin/style.h"

#include <gtest/gtest.h>

namespace {

TEST(RootCollection, FollowsTheDarkModeAndStylesReResolve) {
  TZUTRootResourceCollectionImpl root(false, false);
  TZUTStyleFormattedLabel style(&root);
  int changes = 0;
  style.OnChanged = [&changes] { ++changes; };
  EXPECT_EQ(style.Colors(10).Value(), 0xFFD96300u);
  EXPECT_EQ(style.Colors(2).Value(), claWhite);

  root.SetDarkMode(true);
  EXPECT_TRUE(root.DarkMode());
  EXPECT_EQ(style.Colors(10).Value(), 0xFFDE8C33u);
  EXPECT_EQ(style.Colors(2).Value(), 0xFF2A2A2Au);
  EXPECT_EQ(style.Colors(10).ID(), u"Labels.Colors.TextHyperlink"); // identifiers stay
  EXPECT_GT(changes, 0);
}

TEST(RootCollection, Windows11IsToldByTheSystem) {
  for (int windows : {10, 11}) {
    SCOPED_TRACE(windows);
    platform::host::HostConfig config;
    config.windows = windows;
    config.build = platform::host::DefaultBuild(windows);
    TempMachine machine(true, config);
    TZUTRootResourceCollectionImpl root(false);
    auto* borders = static_cast<TZUTResourceMargins*>(
        root.GetResource(u"Popup.Margins.Borders", TZUTResourceKind::Margins));
    ASSERT_NE(borders, nullptr);
    int side = windows == 11 ? 6 : 2;
    EXPECT_EQ(borders->Value(), (TZUTMargins{side, side, side, side}));
    // The rule holds across a reload for the dark mode too.
    root.SetDarkMode(true);
    borders = static_cast<TZUTResourceMargins*>(
        root.GetResource(u"Popup.Margins.Borders", TZUTResourceKind::Margins));
    EXPECT_EQ(borders->Value(), (TZUTMargins{side, side, side, side}));
  }
}

TEST(RootCollection, StyleWithoutCollectionUsesTheApplicationRoot) {
  TZUTRootResourceCollection::SetDarkMode(false);
  TZUTStyleEdit style;
  EXPECT_EQ(&style.ActiveCollection(), &TZUTRootResourceCollection::Instance());
  EXPECT_EQ(style.Colors(2).Value(), 0xFFFAFAFAu);
  EXPECT_EQ(style.Colors(4).Value(), claBlack);
  TZUTRootResourceCollection::SetDarkMode(true);
  EXPECT_EQ(style.Colors(2).Value(), 0xFF2F2F2Fu);
  EXPECT_EQ(style.Colors(4).Value(), claWhite);
  TZUTRootResourceCollection::SetDarkMode(false);
}

} // namespace
