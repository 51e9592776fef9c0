#include "ZUT/Base/exceptions.h"

#include "ZUT/Base/format.h"
#include "platform/errors.h"
#include "platform/text.h"

#include <new>

Exception::Exception(std::u16string message)
    : message_(std::move(message)), utf8_(platform::Utf16ToUtf8(message_)) {}

namespace zut {
std::u16string SysErrorMessage(uint32_t errorCode) {
  std::u16string text = platform::SysErrorMessage(errorCode);
  while (!text.empty() && (text.back() <= u' ' || text.back() == u'.'))
    text.pop_back();
  return text;
}
} // namespace zut

namespace {

std::u16string OSErrorMessage(uint32_t errorCode, std::u16string_view additional) {
  // A call that failed without setting an error has no code worth showing: "Code: 0" would
  // read as "The operation completed successfully".
  if (errorCode == 0)
    return u"A call to an OS function failed";
  return zut::Format(u"System Error.  Code: %d.\r\n%s%s",
                     {static_cast<int>(errorCode), zut::SysErrorMessage(errorCode), additional});
}

} // namespace

EOSError::EOSError(uint32_t errorCode, std::u16string_view additional)
    : Exception(OSErrorMessage(errorCode, additional)), errorCode_(errorCode) {}

void RaiseLastOSError(std::u16string_view additional) {
  throw EOSError(platform::GetLastError(), additional);
}

std::u16string ExceptionMessage(const std::exception_ptr& exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::bad_alloc&) {
    return u"Out of memory.";
  } catch (const std::exception& e) {
    return platform::Utf8ToUtf16(e.what());
  } catch (...) {
    return u"An unknown error occurred.";
  }
}
