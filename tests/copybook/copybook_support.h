// What the copybook tests share: a copybook from text (each line given
// its 7 columns of sequence area and indicator), its one item, and bytes
// from hexadecimal.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copybook/book.h"

namespace copybook_test {

// Reference-format lines: each line of `code` behind six spaces of
// sequence area and a blank indicator.
inline std::string Reference(const std::string& code) {
    std::string text;
    std::size_t start = 0;
    while (start < code.size()) {
        std::size_t end = code.find('\n', start);
        if (end == std::string::npos) end = code.size();
        text += "       " + code.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return text;
}

inline copybook::ParsedBook Parse(const std::string& code, const std::string& folder = "") {
    return copybook::ParseCopybookText(Reference(code), "BOOK.cpy", copybook::SourceFormat::Reference, folder);
}

// The book of `code`, which must parse.
inline copybook::Book BookOf(const std::string& code) {
    copybook::ParsedBook parsed = Parse(code);
    EXPECT_TRUE(parsed.ok()) << parsed.error << "\n" << code;
    return parsed.book;
}

// The one elementary item of "01 R. 05 F <clauses>.".
inline copybook::Item Field(const std::string& clauses) {
    const copybook::Book book = BookOf("01 R.\n    05 F " + clauses + ".");
    if (book.layouts.empty() || book.layouts[0].items.size() < 2) return {};
    return book.layouts[0].items[1];
}

// "F1F2 C3" to its bytes; spaces are left out.
inline std::vector<unsigned char> Hex(const std::string& text) {
    std::string hex;
    for (char c : text) {
        if (c != ' ') hex += c;
    }
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

inline std::string HexOf(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

}  // namespace copybook_test
