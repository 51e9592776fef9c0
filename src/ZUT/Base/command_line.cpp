#include "ZUT/Base/command_line.h"

#include "ZUT/Base/format.h"
#include "ZUT/Base/strings.h"

#include <utility>

using namespace std::literals;

namespace {

bool IsAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// "C:..." or "\\server\share...": such a word starts a new value even inside free text, so
// that several folders after one switch stay apart.
bool BeginsWithDrive(std::u16string_view word) {
  if (word.size() >= 2 && IsAsciiLetter(word[0]) && word[1] == u':')
    return true;
  if (!word.starts_with(u"\\\\"))
    return false;
  const size_t shareStart = word.find(u'\\', 2) + 1;
  return shareStart > 3 && shareStart < word.size() && word[shareStart] != u'\\';
}

} // namespace

// --- TZUTCommandLineProcessor ---

TZUTCommandLineProcessor::TCommand& TZUTCommandLineProcessor::TCommands::Add(std::u16string name) {
  items_.push_back(std::make_unique<TCommand>());
  items_.back()->Name = std::move(name);
  return *items_.back();
}

const TZUTCommandLineProcessor::TCommand*
TZUTCommandLineProcessor::TCommands::Find(std::u16string_view name) const {
  for (const auto& command : items_)
    if (zut::SameTextLocale(command->Name, name))
      return command.get();
  return nullptr;
}

void TZUTCommandLineProcessor::Parse(std::u16string_view text) {
  Commands.Clear();
  TZUTCommandLineParser::Parse(text, Commands);
}

std::u16string TZUTCommandLineProcessor::Dump() const {
  std::u16string out;
  for (int i = 0; i < Commands.Count(); ++i) {
    const TCommand& command = Commands[i];
    if (i > 0)
      out += u' ';
    out += command.Name;
    out += u'=';
    for (const auto& entry : command.Entries()) {
      out += u'<';
      out += entry.Text;
      out += u'>';
    }
  }
  return out;
}

// --- TZUTCommandLineParser ---

TZUTParserSettings TZUTCommandLineParser::Settings() {
  TZUTParserSettings settings;
  settings.Delimiters = u"-/=; \r\n";
  settings.Blanks = u" ";
  settings.Quotes = u"\"";
  return settings;
}

void TZUTCommandLineParser::Parse(std::u16string_view text, TCommands& commands) {
  TZUTCommandLineParser parser(commands);
  TZUTParser tokens(text, Settings());
  TZUTToken token;
  while (tokens.Next(token)) {
    parser.Feed(token);
    parser.previous_ = token;
  }
  parser.Flush();
}

void TZUTCommandLineParser::Feed(const TZUTToken& token) {
  switch (state_) {
  case psAtBlank: {
    const bool slash = token.Kind == tkDelimiter && token.Text == u"/";
    // A minus sign inside free text is just a character: "setup files -old" is one value.
    const bool minus = token.Kind == tkDelimiter && token.Text == u"-" &&
                       (commands_.Count() > 0 || buffer_.empty());
    if (slash || minus) {
      state_ = psSwitchChar;
      return;
    }
    Append(previous_.Text);
    state_ = psFreeText;
    FreeText(token);
    return;
  }
  case psSwitchChar:
    if (token.Kind == tkWord) {
      Flush();
      current_ = &commands_.Add(std::u16string(token.Text));
      state_ = psAfterName;
      return;
    }
    Append(u" ");
    Append(previous_.Text);
    state_ = psFreeText;
    FreeText(token);
    return;
  case psAfterName:
    if (token.Kind == tkDelimiter && token.Text == u"=") {
      state_ = psAfterEquals;
      return;
    }
    state_ = psFreeText;
    FreeText(token);
    return;
  case psFreeText:
    FreeText(token);
    return;
  case psAfterEquals:
    switch (token.Kind) {
    case tkBlank:
      Flush();
      state_ = psAtBlank;
      current_ = nullptr;
      return;
    case tkDelimiter:
      if (token.Text == u";")
        Flush();
      else
        Append(token.Text);
      return;
    case tkLoneQuote:
      return;
    default:
      FreeText(token);
      return;
    }
  }
}

void TZUTCommandLineParser::FreeText(const TZUTToken& token) {
  switch (token.Kind) {
  case tkBlank:
    state_ = psAtBlank;
    return;
  case tkDelimiter:
  case tkLoneQuote:
    if (token.Text == u"\r" || token.Text == u"\n")
      Flush();
    else
      Append(token.Text);
    return;
  case tkQuoted:
    Flush();
    AddValue(token.Text);
    return;
  case tkWord:
    if (BeginsWithDrive(token.Text))
      Flush();
    Append(token.Text);
    return;
  case tkNone:
    return;
  }
}

void TZUTCommandLineParser::Append(std::u16string_view text) {
  // Blanks at the start of the buffer would be trimmed by Flush anyway; leaving them out
  // keeps "nothing pending" equal to "buffer empty", which decides whether "-" starts a switch.
  if (buffer_.empty())
    text.remove_prefix(text.size() - zut::TrimLeft(text).size());
  buffer_ += text;
}

void TZUTCommandLineParser::Flush() {
  AddValue(buffer_);
  buffer_.clear();
}

void TZUTCommandLineParser::AddValue(std::u16string_view text) {
  std::u16string value = zut::Trim(text);
  if (value.empty())
    return;
  if (current_ == nullptr)
    current_ = &commands_.Add(u"");
  current_->Add(std::move(value));
}

// --- Queries ---

TZUTParserSettings ProgramNameSplitterSettings() {
  TZUTParserSettings settings;
  settings.Delimiters = u" \r\n";
  settings.Blanks = u" \r\n\t\0"s;
  settings.Quotes = u"\"'";
  settings.SkipBlanks = true;
  return settings;
}

std::u16string GetCommandLineRest(std::u16string_view processCommandLine) {
  const std::u16string line = zut::Trim(processCommandLine);
  TZUTParser tokens(line, ProgramNameSplitterSettings());
  TZUTToken program;
  if (!tokens.Next(program))
    return {};
  return zut::Trim(std::u16string_view(line).substr(program.End));
}

bool GetSwitchValue(std::u16string_view text, std::u16string_view name, std::u16string& value) {
  TZUTCommandLineProcessor processor;
  processor.Parse(text);
  const auto* command = processor.Commands.Find(name);
  value = command ? command->Join(u";") : std::u16string();
  return command != nullptr;
}

bool HasSwitch(std::u16string_view text, std::u16string_view name) {
  std::u16string ignored;
  return GetSwitchValue(text, name, ignored);
}

std::u16string BuildRestartCommandLine(std::u16string_view folder,
                                       std::u16string_view commandLine) {
  if (folder.find(u'"') != std::u16string_view::npos)
    throw EZUTCommandLineError(
        zut::Format(u"The folder \"%s\" cannot be passed on a command line: it contains a "
                    u"double quote",
                    {folder}));
  return zut::Format(u"/%s=\"%s\" %s", {SwitchPath, folder, commandLine});
}

std::u16string BuildElevatedCommandLine(intptr_t windowHandle, std::u16string_view commandLine) {
  return zut::Format(u"/%s=%d %s", {SwitchSkipUac, windowHandle, commandLine});
}
