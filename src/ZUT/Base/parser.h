// TZUTParser: the general tokenizer of the foundation library. It cuts a text into blanks,
// delimiters, quoted strings and words, as configured by three character sets and four
// switches.
//
// At each position exactly one token is produced, tested in this order:
//  - blank: one character of the blank set (so a blank that is also a delimiter is a blank);
//  - delimiter: one character of the delimiter set;
//  - lone quote: a quote character with no later occurrence of the same character; the token
//    is that character alone and reading resumes right after it;
//  - quoted string: from a quote character to its next occurrence; nothing inside is special
//    (no escapes, no doubling);
//  - word: the characters up to, not including, the next delimiter. Blanks that are not
//    delimiters, and quote characters after the first character, belong to the word.
// Skipped kinds are dropped without a trace.
//
// Tokenizing is linear in the length of the text: a quote only searches for its partner, and
// a failed search can happen once per quote character, since no later occurrence remains.
//
// A parser works on a view of text that the caller keeps alive; tokens are views into it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum TZUTTokenKind { tkNone, tkBlank, tkDelimiter, tkLoneQuote, tkQuoted, tkWord };

struct TZUTToken {
  TZUTTokenKind Kind = tkNone;
  // The token's text; for a quoted string without its quotes when StripQuotes is on.
  std::u16string_view Text;
  // Where the token starts and where the next one starts, in code units.
  size_t Start = 0;
  size_t End = 0;
};

struct TZUTParserSettings {
  std::u16string Delimiters;
  std::u16string Blanks;
  std::u16string Quotes;
  bool Quoting = true;
  bool StripQuotes = true;
  bool SkipBlanks = false;
  bool SkipDelimiters = false;
};

class TZUTParser {
public:
  TZUTParser(std::u16string_view text, TZUTParserSettings settings);

  // The next token that is not skipped; false at the end of the text.
  bool Next(TZUTToken& token);

  // Where the next token starts.
  size_t Position() const { return position_; }

private:
  TZUTToken Read();
  size_t WordEnd(size_t from) const;
  bool IsDelimiter(char16_t c) const;
  bool IsBlank(char16_t c) const;
  bool IsQuote(char16_t c) const;

  std::u16string_view text_;
  TZUTParserSettings settings_;
  size_t position_ = 0;
};
