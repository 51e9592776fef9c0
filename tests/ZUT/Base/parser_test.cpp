#include "ZUT/Base/command_line.h"
#include "ZUT/Base/parser.h"
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

// The tokens as one line: W[word] D[delimiter] Q[quoted] L[lone quote] B (blank).
std::u16string Tokens(std::u16string_view text, const TZUTParserSettings& settings) {
  TZUTParser parser(text, settings);
  TZUTToken token;
  std::u16string out;
  while (parser.Next(token)) {
    if (!out.empty())
      out += u' ';
    switch (token.Kind) {
    case tkBlank:
      out += u'B';
      continue;
    case tkDelimiter:
      out += u'D';
      break;
    case tkLoneQuote:
      out += u'L';
      break;
    case tkQuoted:
      out += u'Q';
      break;
    case tkWord:
      out += u'W';
      break;
    case tkNone:
      out += u'?';
      break;
    }
    out += u'[';
    out += token.Text;
    out += u']';
  }
  return out;
}

struct Case {
  const char16_t* text;
  const char16_t* tokens;
};

void ExpectTokens(const TZUTParserSettings& settings, std::initializer_list<Case> cases) {
  for (const auto& c : cases)
    EXPECT_EQ(Tokens(c.text, settings), c.tokens) << "text: " << platform::Utf16ToUtf8(c.text);
}

TEST(Parser, SwitchGrammarTokens) {
  ExpectTokens(
      TZUTCommandLineParser::Settings(),
      {
          {u"/AUTO=\"C:\\KOVA Test\\\" /SILENT",
           u"D[/] W[AUTO] D[=] Q[C:\\KOVA Test\\] B D[/] W[SILENT]"},
          {u"a-b/c=d;e", u"W[a] D[-] W[b] D[/] W[c] D[=] W[d] D[;] W[e]"},
          // TAB is neither blank nor delimiter here; quotes after the first character are text.
          {u"a\tb x\"y z\"", u"W[a\tb] B W[x\"y] B W[z\"]"},
          // A quote with no partner later is a token of its own, whatever follows it.
          {u"\"a\" \"", u"Q[a] B L[\"]"},
          {u"\"x\r\n", u"L[\"] W[x] D[\r] D[\n]"},
          {u"\"\"\"", u"Q[] L[\"]"},
          {u"\"a\\\"b", u"Q[a\\] W[b]"}, // a backslash escapes nothing
          {u"'a b'", u"W['a] B W[b']"},  // only the double quote quotes
          {u"", u""},
      });
}

TEST(Parser, ProgramNameSplitterTokens) {
  ExpectTokens(
      ProgramNameSplitterSettings(),
      {
          {u"\"C:\\Program Files\\setup.exe\" /AUTO", u"Q[C:\\Program Files\\setup.exe] W[/AUTO]"},
          {u"'C:\\a b\\s.exe' \r\n x", u"Q[C:\\a b\\s.exe] W[x]"},
          // TAB is skipped as a blank before a word but ends nothing inside one.
          {u"\tsetup.exe\t/AUTO x", u"W[setup.exe\t/AUTO] W[x]"},
          {u"C:\\Bob's\\s.exe /A", u"W[C:\\Bob's\\s.exe] W[/A]"},
          {u"'it\"s' \"x", u"Q[it\"s] L[\"] W[x]"},
      });
}

TEST(Parser, SwitchesChangeWhatIsSkippedAndQuoted) {
  TZUTParserSettings settings = TZUTCommandLineParser::Settings();
  settings.StripQuotes = false;
  EXPECT_EQ(Tokens(u"\"a b\"c", settings), u"Q[\"a b\"] W[c]");
  settings.Quoting = false;
  EXPECT_EQ(Tokens(u"\"a b\"", settings), u"W[\"a] B W[b\"]");
  settings = TZUTCommandLineParser::Settings();
  settings.SkipDelimiters = true;
  settings.SkipBlanks = true;
  EXPECT_EQ(Tokens(u"/a=b; c", settings), u"W[a] W[b] W[c]");
}

TEST(Parser, TokensKnowWhereTheyEnd) {
  TZUTParser parser(u"\"a b\" cd", ProgramNameSplitterSettings());
  TZUTToken token;
  ASSERT_TRUE(parser.Next(token));
  EXPECT_EQ(token.Start, 0u);
  EXPECT_EQ(token.End, 5u);
  ASSERT_TRUE(parser.Next(token));
  EXPECT_EQ(token.Start, 6u);
  EXPECT_EQ(token.End, 8u);
  EXPECT_FALSE(parser.Next(token));
  EXPECT_EQ(token.Kind, tkNone);
}

} // namespace
