// The extended "\\?\" form of a path, alike on every backend: taken exactly as written.
#include "contract_fixture.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/text.h"

#include <gtest/gtest.h>
#include <string>

using namespace platform;

namespace {

bool CreateEmpty(std::u16string_view path) {
  FileHandle file = CreateFile(path, GenericWrite, 0, CreationDisposition::CreateNew);
  return file != InvalidFileHandle && CloseHandle(file);
}

bool HasAttributes(std::u16string_view path) {
  return GetFileAttributes(path) != InvalidFileAttributes;
}

} // namespace

// "\\?\" turns off every rewriting of the path: "/" is no separator, "." and ".." are no steps
// (and no file may bear those names), and trailing points and blanks are part of the name.
TEST(LongPaths, TheExtendedFormIsTakenAsWritten) {
  [[maybe_unused]] ContractSystem system;
  ASSERT_TRUE(CreateDirectory(u"C:\\Dots"));
  ASSERT_TRUE(CreateDirectory(u"C:\\Dots\\inner"));
  ASSERT_TRUE(CreateEmpty(u"C:\\Dots\\inner\\plain.txt"));

  struct Case {
    const char16_t* path;
    bool found;
    uint32_t error;
  } cases[] = {
      {u"C:\\Dots\\inner\\..\\inner\\plain.txt", true, ErrorSuccess},
      {u"C:/Dots/inner/plain.txt", true, ErrorSuccess},
      {u"\\\\?\\C:\\Dots\\inner\\plain.txt", true, ErrorSuccess},
      {u"\\\\?\\C:\\Dots\\inner\\..\\inner\\plain.txt", false, ErrorInvalidName},
      {u"\\\\?\\C:\\Dots\\.\\inner\\plain.txt", false, ErrorInvalidName},
      {u"\\\\?\\C:\\Dots/inner/plain.txt", false, ErrorInvalidName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.path));
    SetLastError(ErrorSuccess);
    EXPECT_EQ(HasAttributes(c.path), c.found);
    EXPECT_EQ(GetLastError(), c.error);
  }

  // A name with a trailing point exists only through the extended form; the plain path drops
  // the point and names another file.
  ASSERT_TRUE(CreateEmpty(u"\\\\?\\C:\\Dots\\name."));
  EXPECT_TRUE(HasAttributes(u"\\\\?\\C:\\Dots\\name."));
  EXPECT_FALSE(HasAttributes(u"C:\\Dots\\name."));
  EXPECT_EQ(GetLastError(), ErrorFileNotFound);
  EXPECT_TRUE(DeleteFile(u"\\\\?\\C:\\Dots\\name."));
  // On Windows this is the real system: nothing stays behind.
  EXPECT_TRUE(DeleteFile(u"C:\\Dots\\inner\\plain.txt"));
  EXPECT_TRUE(RemoveDirectory(u"C:\\Dots\\inner"));
  EXPECT_TRUE(RemoveDirectory(u"C:\\Dots"));
}
