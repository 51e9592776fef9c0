// The setup's command-line grammar and the queries made of it.
//
// The grammar is not the C runtime's: backslashes never escape anything, only the double quote
// quotes, a switch ("/NAME", or "-NAME" where a switch may start) takes its values after "="
// up to the first blank (";" separates several), or, after a blank, all free text up to the
// next switch. A quoted string is always a value of its own, and a word that begins with a
// drive starts a new value. Text that belongs to no switch goes to unnamed commands.
//
// Switch names compare case-insensitively in the user's locale, with equal length.
// Nothing here keeps global state; every function is safe to call from any thread.
#pragma once

#include "ZUT/Base/exceptions.h"
#include "ZUT/Base/parser.h"
#include "ZUT/Base/string_list.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A command line that cannot be built from its parts.
class EZUTCommandLineError : public Exception {
public:
  using Exception::Exception;
};

class TZUTCommandLineProcessor {
public:
  // One switch with its values in command-line order; an unnamed command holds free text.
  class TCommand : public TZUTStringList {
  public:
    std::u16string Name;
  };

  // The parsed commands in command-line order; owns them.
  class TCommands {
  public:
    int Count() const { return static_cast<int>(items_.size()); }
    const TCommand& operator[](int index) const { return *items_.at(index); }
    TCommand& Add(std::u16string name);
    void Clear() { items_.clear(); }
    // The first command with that name, or null.
    const TCommand* Find(std::u16string_view name) const;

  private:
    std::vector<std::unique_ptr<TCommand>> items_;
  };

  TCommands Commands;

  // Replaces Commands by the commands of text.
  void Parse(std::u16string_view text);

  // Each command as its name, "=" and each value in angle brackets, commands separated by one
  // blank: AUTO=<C:\KOVA Test\> SILENT=
  std::u16string Dump() const;
};

// The state machine of the switch grammar over the tokens of TZUTParser.
class TZUTCommandLineParser {
public:
  using TCommand = TZUTCommandLineProcessor::TCommand;
  using TCommands = TZUTCommandLineProcessor::TCommands;

  // The tokenizer configuration of the switch grammar.
  static TZUTParserSettings Settings();

  // Appends the commands of text to commands.
  static void Parse(std::u16string_view text, TCommands& commands);

private:
  enum TState {
    psFreeText,   // inside free text
    psAtBlank,    // after a blank: a new switch may start
    psSwitchChar, // after "/" or "-"
    psAfterName,  // after a switch name
    psAfterEquals // in the values after "="
  };

  explicit TZUTCommandLineParser(TCommands& commands) : commands_(commands) {}
  void Feed(const TZUTToken& token);
  void FreeText(const TZUTToken& token);
  void Append(std::u16string_view text);
  void Flush();
  void AddValue(std::u16string_view text);

  TCommands& commands_;
  TCommand* current_ = nullptr;
  std::u16string buffer_;
  TZUTToken previous_;
  TState state_ = psAtBlank;
};

// The tokenizer configuration that splits the program's path off a process command line.
TZUTParserSettings ProgramNameSplitterSettings();

// The process command line (as the system gives it) without the program's path: trimmed,
// minus its first token (quoted with double or single quotes, or up to the first space, CR or
// LF), trimmed again.
std::u16string GetCommandLineRest(std::u16string_view processCommandLine);

// The values of the first switch of that name, joined by ";". False, and value empty, when
// the text has no such switch.
bool GetSwitchValue(std::u16string_view text, std::u16string_view name, std::u16string& value);
bool HasSwitch(std::u16string_view text, std::u16string_view name);

// Switches the program gives itself when it starts itself again.
inline constexpr std::u16string_view SwitchPath = u"PATH";
inline constexpr std::u16string_view SwitchSkipUac = u"SKIPUAC";

// The uninstaller's restart from a temporary copy: "/PATH="<folder>" <commandLine>". The
// folder keeps its trailing backslash inside the quotes: backslashes never escape. A folder
// with a double quote in it cannot be quoted and raises EZUTCommandLineError, since the new
// process would otherwise read a different folder.
std::u16string BuildRestartCommandLine(std::u16string_view folder, std::u16string_view commandLine);

// The elevated relaunch: "/SKIPUAC=<window handle> <commandLine>".
std::u16string BuildElevatedCommandLine(intptr_t windowHandle, std::u16string_view commandLine);
