// The character strings of a copybook's code: words, numbers, literals and
// the period that ends an entry. A picture string is one word, parentheses
// and all, since only spaces and a separator period, comma or semicolon
// end a character string.
#pragma once

#include <string>
#include <vector>

#include "copybook/source_text.h"

namespace copybook {

enum class TokenKind { Word, Number, Literal, Period };

struct Token {
    TokenKind kind = TokenKind::Word;
    std::string text;   // as written; a literal with its quotes
    std::string upper;  // the text in upper case, to compare words with
    Position where;
};

// Throws SourceError for a literal that is not closed.
std::vector<Token> Tokenize(const SourceText& source);

// "'PIC'", "the period", as messages name a token.
std::string Describe(const Token& token);

}  // namespace copybook
