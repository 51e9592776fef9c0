#include "ZUT/Base/xml_document.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

using xml_test::Load;
using xml_test::Shape;

TEST(XmlAttributes, FindIgnoresOnlyAsciiCase) {
  TZUTXMLAttributes attributes;
  attributes.Add(u"Name", u"1");
  attributes.Add(u"name", u"2"); // duplicates are possible in memory
  attributes.Add(u"\u00C9t\u00E9", u"3");
  TZUTXMLAttribute* found;
  ASSERT_TRUE(attributes.Find(u"NAME", found));
  EXPECT_EQ(found->Value, u"1"); // the first match
  EXPECT_TRUE(attributes.Find(u"\u00C9T\u00E9", found));
  EXPECT_FALSE(attributes.Find(u"\u00E9t\u00E9", found)); // non-ASCII letters must match
  EXPECT_EQ(found, nullptr);
  std::u16string value = u"old";
  EXPECT_FALSE(attributes.GetValue(u"missing", value));
  EXPECT_EQ(value, u"");
  EXPECT_EQ(attributes.GetValue(u"name"), u"1");
  EXPECT_EQ(attributes.Items(3), nullptr);
  EXPECT_EQ(attributes.Items(-1), nullptr);
}

TEST(XmlAttributes, EqualsByNameRegardlessOfOrder) {
  TZUTXMLAttributes a, b;
  a.Add(u"x", u"1");
  a.Add(u"y", u"2");
  b.Add(u"Y", u"2");
  b.Add(u"x", u"1");
  EXPECT_TRUE(a.Equals(b));
  b.Items(0)->Value = u"2 ";
  EXPECT_FALSE(a.Equals(b));
  b.Assign(a);
  EXPECT_TRUE(a.Equals(b));
  b.Add();
  EXPECT_FALSE(a.Equals(b));
  a.Assign(a); // assigning a list to itself keeps it
  EXPECT_EQ(a.Count(), 2);
}

TEST(XmlNode, FindNodeAndPaths) {
  TZUTXMLNode root(u"root");
  TZUTXMLNode* file = root.Add(u"File");
  root.Add(u"\u00C4pfel");
  TZUTXMLNode* found;
  EXPECT_TRUE(root.FindNode(u"FILE", found));
  EXPECT_EQ(found, file);
  EXPECT_FALSE(root.FindNode(u"\u00E4pfel", found));
  EXPECT_FALSE(root.FindNode({u"file", u"a", u"b"}, found, false));
  EXPECT_EQ(root.Count(), 2);
  ASSERT_TRUE(root.FindNode({u"file", u"a", u"b"}, found, true));
  EXPECT_EQ(found->NodeName, u"b");
  EXPECT_EQ(Shape(root), "File(a(b)) \xC3\x84pfel");
  EXPECT_TRUE(root.FindNode(std::vector<std::u16string>{u"FILE", u"A"}, found, false));
  EXPECT_TRUE(root.IsChild(found));
  EXPECT_FALSE(found->IsChild(&root));
  EXPECT_EQ(root.Items(5), nullptr);
}

TEST(XmlNode, SetParentMovesWithoutFreeing) {
  TZUTXMLNode root(u"root");
  TZUTXMLNode* a = root.Add(u"a");
  TZUTXMLNode* b = root.Add(u"b");
  TZUTXMLNode* c = a->Add(u"c");
  c->SetParent(b);
  EXPECT_EQ(Shape(root), "a b(c)");
  EXPECT_EQ(c->Parent(), b);
  a->SetParent(a);     // itself
  a->SetParent(&root); // already there
  b->SetParent(c);     // its own descendant
  EXPECT_EQ(Shape(root), "a b(c)");
  b->SetParent(nullptr); // detached: ours now
  EXPECT_EQ(Shape(root), "a");
  std::unique_ptr<TZUTXMLNode> owned(b);
  EXPECT_EQ(owned->Parent(), nullptr);
  owned.release()->SetParent(a); // handed back into the tree
  EXPECT_EQ(Shape(root), "a(b(c))");
  delete c; // deleting a child detaches it first
  EXPECT_EQ(Shape(root), "a(b)");
}

TEST(XmlNode, AssignAndEquals) {
  auto source = Load(R"(<a x="1">t<b y="2"><c/></b><d>v</d></a>)");
  TZUTXMLNode copy(u"old");
  copy.Add(u"gone");
  copy.Assign(*source->Items(0));
  EXPECT_EQ(copy.NodeName, u"a");
  EXPECT_TRUE(copy.Equals(*source->Items(0)));
  copy.Items(1)->NodeValue = u"V";
  EXPECT_FALSE(copy.Equals(*source->Items(0)));    // values compare with case
  EXPECT_FALSE(source->Equals(*source->Items(0))); // a document is not a plain node

  // Assigning a node's own descendant to it must not free the source while copying.
  TZUTXMLNode* a = source->Items(0);
  a->Assign(*a->Items(0));
  EXPECT_EQ(Shape(*source), "b[y=2](c)");
}

TEST(XmlDocument, OneRootUnlessAllowed) {
  TZUTXMLDocument document;
  document.Add(u"a");
  try {
    document.Add(u"b");
    FAIL();
  } catch (const EZUTXMLDocument& e) {
    EXPECT_STREQ(e.what(), "Only one Root available");
  }
  document.MultipleRoots = true;
  document.Add(u"b");
  EXPECT_EQ(document.Count(), 2);
  document.Clear();
  EXPECT_EQ(document.Count(), 0);
}

TEST(XmlDocument, ConstructorLoadsAndLoadingReplaces) {
  std::string bytes = "<a><b/></a>";
  TMemoryViewStream stream(bytes.data(), bytes.size());
  TZUTXMLDocument document(stream);
  EXPECT_EQ(Shape(document), "a(b)");
  std::string other = "<c/>";
  TMemoryViewStream second(other.data(), other.size());
  document.LoadFromStream(second);
  EXPECT_EQ(Shape(document), "c");
}
