// The root of every exception the setup raises: a UTF-16 message, as the formats and
// language files carry text in UTF-16.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

class Exception : public std::exception {
public:
  explicit Exception(std::u16string message);
  const std::u16string& Message() const noexcept { return message_; }
  // The message in UTF-8, for logs and terminals.
  const char* what() const noexcept override { return utf8_.c_str(); }

private:
  std::u16string message_;
  std::string utf8_;
};

// A text that is not a valid number, a format string that does not fit its arguments.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// An operation that the object's state or its input does not allow (a codec failure, a
// builder used after it was finished, a window created off the main thread).
class EInvalidOperation : public Exception {
public:
  using Exception::Exception;
};

// An operating-system call failed: "System Error.  Code: %d.\r\n%s%s" with the system's
// message for the code and any additional text; "A call to an OS function failed" for code 0.
class EOSError : public Exception {
public:
  EOSError(uint32_t errorCode, std::u16string_view additional = {});
  uint32_t ErrorCode() const noexcept { return errorCode_; }

private:
  uint32_t errorCode_;
};

// Raises EOSError for the calling thread's last platform error code.
[[noreturn]] void RaiseLastOSError(std::u16string_view additional = {});

namespace zut {
// The system message for an error code without its trailing blanks and full stops, as
// messages embed it.
std::u16string SysErrorMessage(uint32_t errorCode);
} // namespace zut

// The silent exception: raised to end an operation early; catchers stop without a message.
class EAbort : public Exception {
public:
  EAbort() : Exception(u"Operation aborted") {}
};

// What the user is told of an exception of any kind: the message of ours, the text of a
// standard one, and words for the rest, which carry none.
std::u16string ExceptionMessage(const std::exception_ptr& exception);
