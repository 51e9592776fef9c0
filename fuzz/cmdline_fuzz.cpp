// Fuzz target: the command-line grammar. The input is UTF-16 text (a process command line);
// the target splits off the program, parses the rest, dumps it, and asks for every switch it
// found and for the setup's own switches. A switch the parser found must be found by
// GetSwitchValue, and a folder must survive the uninstaller's restart command line.
#include "ZUT/Base/command_line.h"
#include "fuzz_support.h"

namespace {

bool IsFolderName(std::u16string_view text) {
  for (char16_t c : text)
    if (c < 0x20 || c == u'"')
      return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::TInput input(data, size);
  std::u16string processCommandLine = input.Utf16();
  try {
    std::u16string rest = GetCommandLineRest(processCommandLine);
    TZUTCommandLineProcessor processor;
    processor.Parse(rest);
    processor.Dump();
    for (int i = 0; i < processor.Commands.Count(); ++i) {
      const TZUTCommandLineProcessor::TCommand& command = processor.Commands[i];
      if (command.Name.empty())
        continue;
      std::u16string value;
      FUZZ_CHECK(GetSwitchValue(rest, command.Name, value));
      FUZZ_CHECK(HasSwitch(rest, command.Name));
    }
    for (std::u16string_view name : {u"AUTO", u"PATH", u"SKIPUAC", u"SILENT", u"UPDATE"}) {
      std::u16string value;
      GetSwitchValue(rest, name, value);
    }
    // The uninstaller's restart must hand its folder over unchanged, whatever follows it, for
    // every folder Windows allows (no control characters or quotes); the folder is a full
    // path with its trailing backslash.
    if (IsFolderName(processCommandLine)) {
      std::u16string folder = u"C:\\" + processCommandLine + u"\\";
      std::u16string restart = BuildRestartCommandLine(folder, rest);
      std::u16string value;
      FUZZ_CHECK(GetSwitchValue(restart, SwitchPath, value));
      FUZZ_CHECK(value == folder);
    }
  } catch (const Exception&) {
    // Refusing input with an error is a valid outcome; crashes and other exceptions are not.
  }
  return 0;
}
