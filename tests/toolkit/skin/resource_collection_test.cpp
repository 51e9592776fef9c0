#include "toolkit/skin/style.h"

#include <gtest/gtest.h>

namespace {

// The default skins this program carries, loaded as the root collection loads them.
std::unique_ptr<TZUTCustomResourceCollection> Skin(bool dark) {
  auto collection = std::make_unique<TZUTCustomResourceCollection>();
  collection->LoadFromResource(dark ? u"ZUTDEFAULTSKIN_DARK" : u"ZUTDEFAULTSKIN");
  return collection;
}

TAlphaColor ColorOf(TZUTCustomResourceCollection& c, std::u16string_view id) {
  auto* r = c.GetResource(id, TZUTResourceKind::Color);
  return r ? static_cast<TZUTResourceColor*>(r)->Value() : claDefault;
}

TEST(DefaultSkins, ColorsTheControlsShowFollowTheirChains) {
  struct Case {
    std::u16string_view id;
    TAlphaColor light, dark;
  } cases[] = {
      {u"Labels.Colors.TextHyperlink", 0xFFD96300, 0xFFDE8C33},
      {u"EditBox.Colors.Content", 0xFFFAFAFA, 0xFF2F2F2F},
      {u"EditBox.Colors.Text", claBlack, claWhite},
      {u"Labels.Colors.Background", claWhite, 0xFF2A2A2A},
  };
  auto light = Skin(false), dark = Skin(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id.begin(), c.id.end()));
    EXPECT_EQ(ColorOf(*light, c.id), c.light);
    EXPECT_EQ(ColorOf(*dark, c.id), c.dark);
  }
  // The chains are references, not copies.
  auto* hyperlink = light->FindItem(u"Labels.Colors.TextHyperlink")->Resource();
  ASSERT_NE(hyperlink->Linked(), nullptr);
  EXPECT_EQ(hyperlink->ID(), u"Common.Colors.Hyperlink");
}

TEST(DefaultSkins, LookupsAreExactAndTheLaterDuplicateWins) {
  auto light = Skin(false);
  EXPECT_EQ(light->FindItem(u"labels.colors.text"), nullptr);
  EXPECT_EQ(light->GetResource(u"labels.colors.text", TZUTResourceKind::Color), nullptr);
  // A lookup of the right name but the wrong kind finds nothing either.
  EXPECT_EQ(light->GetResource(u"Labels.Colors.Text", TZUTResourceKind::Font), nullptr);

  int borders = 0;
  for (int i = 0; i < light->Count(); ++i)
    borders += light->Items(i).ID() == u"Popup.Margins.Borders";
  EXPECT_EQ(borders, 2);
  auto* margins = static_cast<TZUTResourceMargins*>(
      light->GetResource(u"Popup.Margins.Borders", TZUTResourceKind::Margins));
  EXPECT_EQ(margins->Value(), (TZUTMargins{2, 2, 2, 2}));
}

TEST(DefaultSkins, Windows11EntriesFollowTheirVariant) {
  auto light = Skin(false);
  auto* borders = static_cast<TZUTResourceMargins*>(
      light->GetResource(u"Popup.Margins.Borders", TZUTResourceKind::Margins));
  EXPECT_EQ(borders->Value(), (TZUTMargins{2, 2, 2, 2}));
  EXPECT_EQ(ApplyWindows11Variants(*light), 4);
  EXPECT_EQ(borders->Value(), (TZUTMargins{6, 6, 6, 6}));
  auto* radius = static_cast<TZUTResourceInteger*>(
      light->GetResource(u"Popup.Margins.CornerRadius", TZUTResourceKind::Integer));
  EXPECT_EQ(radius->Value(), 8);
}

// Every identifier the toolkit knows resolves to a resource of the kind its name shows; twelve
// are in the dark skin only.
TEST(DefaultSkins, EveryIdentifierIsThereWithItsKind) {
  const std::u16string_view darkOnly[] = {u"BindingSurface.Colors.ObjectBorder",
                                          u"BindingSurface.Colors.ObjectCaption",
                                          u"BindingSurface.Colors.ObjectContent",
                                          u"BindingSurface.Colors.ObjectSelection",
                                          u"BindingSurface.Colors.LinkBaseColor",
                                          u"Diagram.Colors.ObjectBorder",
                                          u"Diagram.Colors.ObjectCaption",
                                          u"Diagram.Colors.ObjectContent",
                                          u"Diagram.Colors.ObjectSelection",
                                          u"Diagram.Colors.LinkBaseColor",
                                          u"Common.Colors.Hatch1",
                                          u"Common.Colors.Hatch2"};
  auto light = Skin(false), dark = Skin(true);
  auto kindOf = [](std::u16string_view id) {
    if (id.find(u".Colors.") != id.npos)
      return TZUTResourceKind::Color;
    if (id.find(u".Fonts.") != id.npos)
      return TZUTResourceKind::Font;
    if (id.find(u".CornerRadius") != id.npos)
      return TZUTResourceKind::Integer;
    if (id.find(u".Margins.") != id.npos)
      return TZUTResourceKind::Margins;
    return TZUTResourceKind::Texture;
  };
  int darkCount = 0;
  for (int i = 0; i < dark->Count(); ++i) {
    const std::u16string& id = dark->Items(i).ID();
    SCOPED_TRACE(std::string(id.begin(), id.end()));
    ASSERT_NE(dark->Items(i).Resource(), nullptr);
    EXPECT_EQ(dark->Items(i).Resource()->Kind(), kindOf(id));
    bool onlyDark = std::find(std::begin(darkOnly), std::end(darkOnly), id) != std::end(darkOnly);
    EXPECT_EQ(light->FindItem(id) == nullptr, onlyDark);
    if (auto* texture = dynamic_cast<TZUTResourceTexture*>(dark->Items(i).Resource())) {
      ASSERT_FALSE(texture->Images().empty());
      EXPECT_GT(texture->Images()[0].Pixels().size(), 0u);
    }
    ++darkCount;
  }
  EXPECT_EQ(darkCount, 170); // 169 identifiers, one of them twice
  EXPECT_EQ(light->Count(), darkCount - 12);
}

TEST(Collection, AnUnknownClassNameIsAnInvalidCast) {
  TZUTCustomResourceCollection collection;
  TZUTResourceCollectionItem& item = collection.Add();
  item.SetResourceClassName(u"Color"); // short names get the prefix
  EXPECT_EQ(item.ResourceClassName(), u"TZUTResourceColor");
  try {
    item.SetResourceClassName(u"TZUTResourceGradient");
    FAIL() << "no error";
  } catch (const EInvalidCast& error) {
    EXPECT_EQ(error.Message(), u"The TZUTResourceGradient is not valid resource");
  }

  // In a stream it stops the load, and the collection keeps what it had.
  TZUTCustomResourceCollection source;
  TZUTResourceCollectionItem& good = source.Add();
  good.SetID(u"A");
  good.SetResourceClassName(u"TZUTResourceInteger");
  std::string bytes = source.SaveToStream();
  collection.LoadFromStream(bytes);
  std::string bad = bytes;
  bad.replace(bad.find("TZUTResourceInteger"), 19, "TZUTResourceIntegex");
  try {
    collection.LoadFromStream(bad);
    FAIL() << "no error";
  } catch (const EInvalidCast& error) {
    EXPECT_EQ(error.Message(), u"The TZUTResourceIntegex is not valid resource");
  }
  EXPECT_NE(collection.FindItem(u"A"), nullptr);
}

TEST(Collection, SavedSkinLoadsToTheSameValues) {
  auto dark = Skin(true);
  TZUTCustomResourceCollection copy;
  copy.LoadFromStream(dark->SaveToStream());
  ASSERT_EQ(copy.Count(), dark->Count());
  EXPECT_EQ(copy.SaveToStream(), dark->SaveToStream());
  auto* font = static_cast<TZUTResourceFont*>(
      copy.GetResource(u"Common.Fonts.Bold", TZUTResourceKind::Font));
  EXPECT_EQ(font->Name(), u"Segoe UI"); // from the font it follows
  EXPECT_EQ(font->Style(), fsBold);     // its own
  EXPECT_EQ(font->Color(), claWhite);   // through the followed font's colour reference
}

TEST(Collection, ACycleOfReferencesEndsAndChangesReachFollowers) {
  TZUTCustomResourceCollection collection;
  auto add = [&](std::u16string id, std::u16string ref, TAlphaColor value) {
    TZUTResourceCollectionItem& item = collection.Add();
    item.SetID(id);
    item.SetResourceClassName(u"Color");
    auto* color = static_cast<TZUTResourceColor*>(item.Resource());
    color->SetValue(value);
    color->SetID(ref);
    return color;
  };
  collection.BeginUpdate();
  TZUTResourceColor* a = add(u"A", u"B", 0xFF0000AA);
  add(u"B", u"A", 0xFF0000BB);
  TZUTResourceColor* c = add(u"C", u"A", 0);
  collection.EndUpdate();
  TAlphaColor value = c->Value(); // must return at all
  EXPECT_TRUE(value == 0xFF0000AA || value == 0xFF0000BB);

  TZUTStyleLabel style(&collection);
  style.Colors(5).SetID(u"C");
  int changes = 0;
  style.OnChanged = [&changes] { ++changes; };
  a->SetID(u"");
  a->SetValue(0xFF123456);
  EXPECT_EQ(style.Colors(5).Value(), 0xFF123456u);
  EXPECT_GT(changes, 0);
  // An identifier no collection knows leaves the default marker: the system colour.
  EXPECT_EQ(style.Colors(0).Value(), claDefault);
}

TEST(Collection, MissingResourceIsThePlatformsResourceError) {
  TZUTCustomResourceCollection collection;
  EXPECT_THROW(collection.LoadFromResource(u"ZUTNOSUCHSKIN"), EOSError);
}

} // namespace
