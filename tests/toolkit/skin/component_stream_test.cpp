#include "toolkit/skin/component_stream.h"

#include <gtest/gtest.h>

namespace {

TPF0Value Typed(TPF0Type type) {
  TPF0Value v;
  v.Type = type;
  return v;
}

// Every value type survives a write and a read, inside a collection item as the skins use it.
TEST(ComponentStream, EveryValueTypeRoundTrips) {
  TPF0Value list = Typed(TPF0Type::List);
  list.List = {TPF0Value::Int(1), TPF0Value::Str(u"two")};
  TPF0Value wide = TPF0Value::Str(u"Gr\u00FC\u00DFe \u4E2D");
  TPF0Value utf8 = Typed(TPF0Type::Utf8String);
  utf8.Text = u"\u00E9t\u00E9";
  std::vector<TPF0Property> item = {
      {u"I8", TPF0Value::Int(-128)},
      {u"I16", TPF0Value::Int(-300)},
      {u"I32", TPF0Value::Int(-2147483647 - 1)},
      {u"S", TPF0Value::Str(u"Labels.Colors.Text")},
      {u"Id", TPF0Value::Identifier(u"xFF2A2A2A")},
      {u"F", TPF0Value::Bool(false)},
      {u"T", TPF0Value::Bool(true)},
      {u"B", TPF0Value::Binary(std::string("\0\1\xFF", 3))},
      {u"Set", TPF0Value::SetOf({u"fsBold", u"fsItalic"})},
      {u"EmptySet", TPF0Value::SetOf({})},
      {u"L", list},
      {u"W", wide},
      {u"U", utf8},
      {u"N", Typed(TPF0Type::Null)},
  };
  TPF0Object root{
      u"TZUTRootResourceCollectionImpl", u"", {{u"Items", Typed(TPF0Type::Collection)}}, {}};
  root.Properties[0].Value.Items = {item, {}};

  std::string bytes = WriteComponentStream(root);
  ASSERT_EQ(bytes.substr(0, 4), "TPF0");
  TPF0Object read = ReadComponentStream(bytes);
  ASSERT_EQ(read.ClassName, root.ClassName);
  ASSERT_EQ(read.Properties.size(), 1u);
  const auto& items = read.Properties[0].Value.Items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[1].empty());
  ASSERT_EQ(items[0].size(), item.size());
  EXPECT_EQ(items[0][0].Value.Type, TPF0Type::Int8);
  EXPECT_EQ(items[0][1].Value.Type, TPF0Type::Int16);
  EXPECT_EQ(items[0][2].Value.Type, TPF0Type::Int32);
  EXPECT_EQ(items[0][2].Value.Integer, -2147483647 - 1);
  EXPECT_EQ(items[0][4].Value.Type, TPF0Type::Ident);
  EXPECT_EQ(items[0][7].Value.Bytes, std::string("\0\1\xFF", 3));
  EXPECT_EQ(items[0][8].Value.Set, (std::vector<std::u16string>{u"fsBold", u"fsItalic"}));
  EXPECT_EQ(items[0][10].Value.List.size(), 2u);
  EXPECT_EQ(items[0][11].Value.Type, TPF0Type::WideString);
  EXPECT_EQ(items[0][11].Value.Text, wide.Text);
  EXPECT_EQ(items[0][12].Value.Text, utf8.Text);
  // Written again, the bytes are the same: nothing was lost or changed on the way.
  EXPECT_EQ(WriteComponentStream(read), bytes);
}

TEST(ComponentStream, DamageIsAnErrorWithItsOffset) {
  TPF0Object root{u"TX", u"", {{u"P", TPF0Value::Binary("abcdef")}}, {}};
  const std::string good = WriteComponentStream(root);
  std::string deep("TPF0\x02TX\x00\x01P", 10);
  for (int i = 0; i < 40; ++i)
    deep += '\x01';
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"no signature", "TPF1" + good.substr(4), "no \"TPF0\" signature"},
      {"cut inside the binary", good.substr(0, good.size() - 5), "past the end"},
      {"cut before the end markers", good.substr(0, good.size() - 1), "unexpected end"},
      {"bytes after the root", good + "x", "bytes after the root object"},
      {"unknown value type", std::string("TPF0\x02TX\x00\x01P\x0F\x00\x00", 13),
       "unknown value type 15"},
      {"nested too deeply", deep, "too deeply"},
      {"bad UTF-8", std::string("TPF0\x02TX\x00\x01P\x14\x01\x00\x00\x00\xFF\x00\x00", 18),
       "not valid UTF-8"},
      {"huge binary length", std::string("TPF0\x02TX\x00\x01P\x0A\xFF\xFF\xFF\xFF", 15),
       "past the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ReadComponentStream(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const EZUTComponentStreamError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(ComponentStream, WriterRefusesWhatTheFormatCannotHold) {
  TPF0Object longName{std::u16string(256, u'A'), u"", {}, {}};
  EXPECT_THROW(WriteComponentStream(longName), EZUTComponentStreamError);
  TPF0Object emptyElement{u"TX", u"", {{u"S", TPF0Value::SetOf({u""})}}, {}};
  EXPECT_THROW(WriteComponentStream(emptyElement), EZUTComponentStreamError);
}

} // namespace
