// The root of every exception the setup raises: a UTF-16 message, as the formats and
// language files carry text in UTF-16.
#pragma once

#include <exception>
#include <string>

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
