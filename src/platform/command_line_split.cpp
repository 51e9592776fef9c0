// The C runtime's command-line split, portable: the host backend starts Linux programs with
// it, and tests hold it against the rules Windows programs follow. Also the way back from a
// Linux argv to the command line a Windows user would have typed.
#include "platform/process.h"

namespace platform {
namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

} // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> args;
  size_t i = 0;
  // The program name: quotes only group, backslashes are plain characters.
  std::u16string program;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    char16_t c = line[i];
    if (c == u'"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && IsBlank(c))
      break;
    program += c;
  }
  args.push_back(program);
  for (;;) {
    while (i < line.size() && IsBlank(line[i]))
      ++i;
    if (i >= line.size())
      break;
    std::u16string arg;
    bool inQuotes = false;
    while (i < line.size() && (inQuotes || !IsBlank(line[i]))) {
      size_t backslashes = 0;
      while (i < line.size() && line[i] == u'\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == u'"') {
        // 2n backslashes + quote: n backslashes and a quote that toggles; 2n+1: n and a
        // literal quote.
        arg.append(backslashes / 2, u'\\');
        if (backslashes % 2) {
          arg += u'"';
        } else if (inQuotes && i + 1 < line.size() && line[i + 1] == u'"') {
          arg += u'"'; // "" inside quotes is a literal quote
          ++i;
        } else {
          inQuotes = !inQuotes;
        }
        ++i;
      } else {
        arg.append(backslashes, u'\\');
        if (i < line.size() && (inQuotes || !IsBlank(line[i])))
          arg += line[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::u16string QuoteArgument(std::u16string_view argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string_view::npos)
    return std::u16string(argument);
  std::u16string out = u"\"";
  size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, u'\\');
  out += u'"';
  return out;
}

namespace {

// The argument as typed: quotes go around the part that holds the blanks.
std::u16string TypedArgument(std::u16string_view argument) {
  if (argument.find(u'"') != std::u16string_view::npos)
    return std::u16string(argument);
  const size_t blank = argument.find_first_of(u" \t");
  if (!argument.empty() && blank == std::u16string_view::npos)
    return std::u16string(argument);
  // "/NAME=value with blanks": quoting the whole would turn the switch into a plain value.
  size_t valueStart = 0;
  if (!argument.empty() && (argument[0] == u'/' || argument[0] == u'-')) {
    const size_t equals = argument.find(u'=');
    if (equals != std::u16string_view::npos && equals < blank && equals > 1)
      valueStart = equals + 1;
  }
  std::u16string out(argument.substr(0, valueStart));
  out += u'"';
  out += argument.substr(valueStart);
  out += u'"';
  return out;
}

} // namespace

std::u16string JoinTypedArguments(const std::vector<std::u16string>& arguments) {
  std::u16string line;
  for (const auto& argument : arguments) {
    if (!line.empty())
      line += u' ';
    line += TypedArgument(argument);
  }
  return line;
}

} // namespace platform
