#include "ZUT/Base/parser.h"

#include <utility>

TZUTParser::TZUTParser(std::u16string_view text, TZUTParserSettings settings)
    : text_(text), settings_(std::move(settings)) {}

bool TZUTParser::IsDelimiter(char16_t c) const {
  return settings_.Delimiters.find(c) != std::u16string::npos;
}

bool TZUTParser::IsBlank(char16_t c) const {
  return settings_.Blanks.find(c) != std::u16string::npos;
}

bool TZUTParser::IsQuote(char16_t c) const {
  return settings_.Quoting && settings_.Quotes.find(c) != std::u16string::npos;
}

size_t TZUTParser::WordEnd(size_t from) const {
  size_t end = from + 1; // the first character is never a delimiter here
  while (end < text_.size() && !IsDelimiter(text_[end]))
    ++end;
  return end;
}

TZUTToken TZUTParser::Read() {
  TZUTToken token;
  token.Start = position_;
  const char16_t c = text_[position_];
  if (IsBlank(c)) {
    token.Kind = tkBlank;
    token.End = position_ + 1;
  } else if (IsDelimiter(c)) {
    token.Kind = tkDelimiter;
    token.End = position_ + 1;
  } else if (IsQuote(c)) {
    const size_t close = text_.find(c, position_ + 1);
    if (close == std::u16string_view::npos) {
      token.Kind = tkLoneQuote;
      token.End = position_ + 1;
    } else {
      token.Kind = tkQuoted;
      token.End = close + 1;
      if (settings_.StripQuotes) {
        token.Text = text_.substr(position_ + 1, close - position_ - 1);
        position_ = token.End;
        return token;
      }
    }
  } else {
    token.Kind = tkWord;
    token.End = WordEnd(position_);
  }
  token.Text = text_.substr(token.Start, token.End - token.Start);
  position_ = token.End;
  return token;
}

bool TZUTParser::Next(TZUTToken& token) {
  while (position_ < text_.size()) {
    token = Read();
    if (token.Kind == tkBlank && settings_.SkipBlanks)
      continue;
    if (token.Kind == tkDelimiter && settings_.SkipDelimiters)
      continue;
    return true;
  }
  token = TZUTToken{tkNone, {}, position_, position_};
  return false;
}
