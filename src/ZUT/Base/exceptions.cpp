#include "ZUT/Base/exceptions.h"

#include "platform/text.h"

Exception::Exception(std::u16string message)
    : message_(std::move(message)), utf8_(platform::Utf16ToUtf8(message_)) {}
