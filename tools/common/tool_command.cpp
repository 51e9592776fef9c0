#include "tool_command.h"

#include "ZUT/Base/exceptions.h"
#include "platform/text.h"

namespace tool_common {

bool IsHelp(const Args& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h")
      return true;
  return false;
}

const std::string& OptionValue(const Args& args, size_t& i) {
  if (i + 1 >= args.size())
    throw UsageError(args[i] + " needs a value");
  return args[++i];
}

void PrintUtf8(std::u16string_view text) {
  std::string utf8 = platform::Utf16ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

void PrintLine(std::u16string_view text) {
  PrintUtf8(text);
  std::fputc('\n', stdout);
}

std::u16string QuoteText(std::u16string_view text) {
  std::u16string out = u"\"";
  for (char16_t c : text) {
    switch (c) {
    case u'"':
      out += u"\\\"";
      break;
    case u'\\':
      out += u"\\\\";
      break;
    case u'\n':
      out += u"\\n";
      break;
    case u'\r':
      out += u"\\r";
      break;
    case u'\t':
      out += u"\\t";
      break;
    default:
      if (c < 0x20) {
        static const char16_t hex[] = u"0123456789abcdef";
        out += u"\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
      } else {
        out += c;
      }
    }
  }
  return out + u"\"";
}

namespace {

void PrintUsage(const Program& program, FILE* out) {
  std::fprintf(out, "usage: %s %s\n\n%scommands:\n", program.name, program.usageLine,
               program.usageHeader);
  for (const auto& c : program.commands)
    std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
  std::fprintf(out, "\n'%s COMMAND --help' describes a command.\n", program.name);
}

} // namespace

int RunCommand(const Program& program, int argc, char** argv, int first) {
  if (argc <= first) {
    PrintUsage(program, stderr);
    return 2;
  }
  std::string name = argv[first];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(program, stdout);
    return 0;
  }
  if (name == "--version" && program.version) {
    std::fputs(program.version, stdout);
    return 0;
  }
  for (const auto& c : program.commands) {
    if (name != c.name)
      continue;
    Args args(argv + first + 1, argv + argc);
    try {
      int rc = c.run(args);
      std::fflush(stdout);
      return rc;
    } catch (const UsageError& e) {
      std::fprintf(stderr, "%s %s: %s\n('%s %s --help' shows the usage)\n", program.name, c.name,
                   e.what(), program.name, c.name);
    } catch (const ToolError& e) {
      std::fprintf(stderr, "%s %s: %s\n", program.name, c.name, e.what());
    } catch (const Exception& e) {
      std::fprintf(stderr, "%s %s: %s\n", program.name, c.name, e.what());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s %s: %s\n", program.name, c.name, e.what());
    }
    std::fflush(stdout);
    return 2;
  }
  std::fprintf(stderr, "%s: unknown command '%s'\n", program.name, name.c_str());
  PrintUsage(program, stderr);
  return 2;
}

} // namespace tool_common
