#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/streams.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "support/scratch_folder.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(Streams, MemoryStreamReadsWritesAndSeeks) {
  TMemoryStream m;
  m.WriteBytes("hello");
  m.SetPosition(10); // writing past the end grows with zeros
  m.WriteBytes("!");
  EXPECT_EQ(m.Size(), 11);
  EXPECT_EQ(m.View().substr(5, 5), std::string(5, '\0'));
  m.SetPosition(1);
  char buffer[4];
  m.ReadBuffer(buffer, 4);
  EXPECT_EQ(std::string(buffer, 4), "ello");
  m.SetPosition(9);
  EXPECT_THROW(m.ReadBuffer(buffer, 4), EReadError);
  EXPECT_THROW(m.Seek(-1, SeekOrigin::Begin), EStreamError);
}

TEST(Streams, ViewStreamDoesNotCopyOrWrite) {
  static const char data[] = "abcdef";
  TMemoryViewStream v(data, 6);
  EXPECT_EQ(v.Memory(), reinterpret_cast<const uint8_t*>(data));
  v.Seek(-2, SeekOrigin::End);
  char buffer[2];
  v.ReadBuffer(buffer, 2);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  EXPECT_THROW(v.WriteBytes("x"), EWriteError);
}

TEST(Streams, FileStreamRoundTripAndErrors) {
  ScratchFolder dir("kova-streams");
  std::u16string path = dir.Child("a.bin");
  {
    TFileStream f(path, fmCreate);
    f.WriteBytes("0123456789");
    f.SetSize(4);
  }
  TMemoryStream m;
  m.LoadFromFile(path);
  EXPECT_EQ(m.View(), "0123");
  try {
    TFileStream missing(path + u"x", fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    // The cause is the system's own text for the error, whichever system runs the test.
    EXPECT_EQ(e.Message(), u"Cannot open file \"" + path + u"x\". " +
                               zut::SysErrorMessage(platform::ErrorFileNotFound));
    // Kept with the exception: the system's last error does not survive the unwinding.
    EXPECT_EQ(e.ErrorCode(), platform::ErrorFileNotFound);
  }
  try {
    TFileStream nowhere(dir.Child("no folder/b.bin"), fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.ErrorCode(), platform::ErrorPathNotFound);
  }
}
