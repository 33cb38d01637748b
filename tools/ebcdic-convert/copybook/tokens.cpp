#include "copybook/tokens.h"

#include <cctype>

#include "copybook/names.h"

namespace copybook {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f'; }
bool IsQuote(char c) { return c == '\'' || c == '"'; }

// A period, comma or semicolon separates when a space or the end follows.
bool IsSeparatorAt(const std::string& code, std::size_t i) {
    const char c = code[i];
    return (c == '.' || c == ',' || c == ';') && (i + 1 == code.size() || IsSpace(code[i + 1]));
}

bool IsNumber(const std::string& text) {
    std::size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

// Prefixes of hexadecimal, national and other literals: X'F0', N'...'.
bool IsLiteralPrefix(const std::string& upper) {
    return upper == "X" || upper == "N" || upper == "G" || upper == "Z" || upper == "NX" || upper == "B";
}

}  // namespace

std::vector<Token> Tokenize(const SourceText& source) {
    const std::string& code = source.code;
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < code.size()) {
        if (IsSpace(code[i]) || ((code[i] == ',' || code[i] == ';') && IsSeparatorAt(code, i))) {
            ++i;
            continue;
        }
        Token token;
        token.where = source.where[i];
        if (code[i] == '.' && IsSeparatorAt(code, i)) {
            token.kind = TokenKind::Period;
            token.text.assign(1, '.');
            token.upper = token.text;
            tokens.push_back(std::move(token));
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < code.size() && !IsSpace(code[i]) && !IsQuote(code[i]) && !IsSeparatorAt(code, i)) ++i;
        std::string word = code.substr(start, i - start);
        if (i < code.size() && IsQuote(code[i]) && (word.empty() || IsLiteralPrefix(UpperCase(word)))) {
            const char quote = code[i++];
            // A doubled quote stands for one inside the literal.
            while (true) {
                if (i >= code.size()) throw SourceError(token.where, "the literal that starts here is not closed");
                if (code[i] == quote) {
                    if (i + 1 < code.size() && code[i + 1] == quote) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            token.kind = TokenKind::Literal;
            token.text = code.substr(start, i - start);
        } else {
            token.kind = IsNumber(word) ? TokenKind::Number : TokenKind::Word;
            token.text = std::move(word);
        }
        token.upper = UpperCase(token.text);
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::string Describe(const Token& token) {
    if (token.kind == TokenKind::Period) return "the period";
    return "'" + token.text + "'";
}

}  // namespace copybook
