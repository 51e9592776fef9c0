#include "platform/windows_path.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(WindowsPath, FullPathNormalisesAsWindowsDoes) {
  struct Case {
    const char16_t* path;
    const char16_t* current;
    const char16_t* full;
  } cases[] = {
      {u"C:\\a\\b\\..\\c", u"C:\\x", u"C:\\a\\c"},
      {u"c:/a//b/./c/", u"C:\\x", u"C:\\a\\b\\c\\"},
      {u"C:\\..\\..\\Windows", u"C:\\x", u"C:\\Windows"}, // ".." stays at the root
      {u"C:", u"C:\\x", u"C:\\"},
      {u"file.txt", u"C:\\Users\\u", u"C:\\Users\\u\\file.txt"},
      {u"..\\..\\..\\f", u"C:\\Users\\u", u"C:\\f"},
      {u"\\Windows", u"D:\\x\\y", u"D:\\Windows"},
      {u"C:rel", u"C:\\cur", u"C:\\cur\\rel"},
      {u"D:rel", u"C:\\cur", u"D:\\rel"},
      {u"C:\\dir.\\name. . ", u"C:\\", u"C:\\dir\\name"}, // trailing points and blanks go
      {u"C:\\dir...\\x", u"C:\\", u"C:\\dir...\\x"},
      {u"\\\\server\\share\\a\\..\\..\\b", u"C:\\", u"\\\\server\\share\\b"},
      {u"\\\\?\\C:\\a\\..\\b", u"C:\\", u"\\\\?\\C:\\a\\..\\b"}, // extended: unchanged
  };
  for (const auto& c : cases) {
    std::u16string full;
    ASSERT_TRUE(GetFullWindowsPath(c.path, c.current, full));
    EXPECT_EQ(full, c.full);
  }
  std::u16string full;
  EXPECT_FALSE(GetFullWindowsPath(u"", u"C:\\", full));
}

TEST(WindowsPath, ParsesEveryAbsoluteForm) {
  WindowsPath p;
  ASSERT_TRUE(ParseFullPath(u"\\\\?\\UNC\\srv\\sh\\a\\b", p));
  EXPECT_EQ(p.root, PathRoot::Unc);
  EXPECT_EQ(p.server, u"srv");
  EXPECT_EQ(p.share, u"sh");
  EXPECT_EQ(p.components, (std::vector<std::u16string>{u"a", u"b"}));

  // An extended path is taken as written: "." and ".." are names there (which no file may
  // have), "/" is no separator, and trailing points stay.
  ASSERT_TRUE(ParseFullPath(u"\\\\?\\d:\\x\\..\\.\\a/b\\y.", p));
  EXPECT_EQ(p.root, PathRoot::Drive);
  EXPECT_EQ(p.drive, u'D');
  EXPECT_EQ(p.components, (std::vector<std::u16string>{u"x", u"..", u".", u"a/b", u"y."}));
  ASSERT_TRUE(ParseFullPath(u"d:\\x\\..\\.\\a/b\\y.", p));
  EXPECT_EQ(FormatWindowsPath(p), u"D:\\a\\b\\y");

  ASSERT_TRUE(ParseFullPath(u"\\\\.\\PhysicalDrive0", p));
  EXPECT_EQ(p.root, PathRoot::Device);
  EXPECT_FALSE(ParseFullPath(u"relative\\path", p));
  EXPECT_FALSE(ParseFullPath(u"\\\\", p));
}

TEST(WindowsPath, ClassifiesAndValidates) {
  EXPECT_EQ(ClassifyPath(u"C:\\x"), PathRoot::Drive);
  EXPECT_EQ(ClassifyPath(u"C:x"), PathRoot::DriveRelative);
  EXPECT_EQ(ClassifyPath(u"\\x"), PathRoot::Rooted);
  EXPECT_EQ(ClassifyPath(u"//srv/share"), PathRoot::Unc);
  EXPECT_EQ(ClassifyPath(u"x\\y"), PathRoot::Relative);
  EXPECT_TRUE(IsValidNameComponent(u"Program Files (x86)"));
  for (auto bad : {u"a:b", u"a*", u"a?", u"a\"b", u"a<b", u"a|b", u"a\x01", u"a/b", u".", u".."})
    EXPECT_FALSE(IsValidNameComponent(bad));
}
