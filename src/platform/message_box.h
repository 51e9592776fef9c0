// Message boxes: caption, text, one of the standard button sets, an icon and a default
// button; the result is the button chosen.
//
// Threading: callable from any thread; the box is modal to the calling thread.
//
// Host backend: nobody can click a box in a test. Each box is appended to the machine's
// message-box log with the answer it got. The answer is the next entry of $SETUP_HOST_ANSWERS
// (a comma list of button names such as "Retry,Ignore", consumed in order across every
// process of the machine; the position is kept in the machine's run folder), else the
// default button. An answer that names no button of the box fails the call (result 0,
// ErrorInvalidParameter), so that a wrong test script is seen rather than guessed around.
#pragma once

#include "platform/messaging.h"

#include <cstdint>
#include <string_view>

namespace platform {

enum : uint32_t {
  MbOk = 0x0,
  MbOkCancel = 0x1,
  MbAbortRetryIgnore = 0x2,
  MbYesNoCancel = 0x3,
  MbYesNo = 0x4,
  MbRetryCancel = 0x5,
  MbIconError = 0x10,
  MbIconQuestion = 0x20,
  MbIconWarning = 0x30,
  MbIconInformation = 0x40,
  MbDefButton1 = 0x000,
  MbDefButton2 = 0x100,
  MbDefButton3 = 0x200,
};

enum : int { IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7 };

// The chosen button's id, 0 with the last error on failure.
int MessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption,
               uint32_t type);

} // namespace platform
