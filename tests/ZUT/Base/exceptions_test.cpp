#include "ZUT/Base/exceptions.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

TEST(OSError, MessageNamesTheCodeOrSaysThereIsNone) {
  // The cause is the system's own text, whichever system runs the test (Wine's differs from
  // Windows').
  EXPECT_EQ(EOSError(platform::ErrorAccessDenied, u" (x)").Message(),
            u"System Error.  Code: 5.\r\n" + zut::SysErrorMessage(platform::ErrorAccessDenied) +
                u" (x)");
  platform::SetLastError(0);
  try {
    RaiseLastOSError(u"ignored");
    FAIL() << "no exception";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.Message(), u"A call to an OS function failed");
    EXPECT_EQ(e.ErrorCode(), 0u);
  }
}
